// SPDX-License-Identifier: GPL-3.0-or-later
// Licensed under the GNU General Public License version 3 or any later version.
#include "CannedTcpServer.h"
#include "ScriptedPlatform.h"
#include "TestSupport.h"
#include "TwoRows.h"

#include "database/modDatabase.h"
#include "mainwindow/RegisterWindows.h"
#include "mainwindow/frmMain.h"
#include "startup/Version.h"
#include "startup/modEnvironment.h"
#include "startup/modError.h"
#include "startup/modSettings.h"
#include "version/VersionCheck.h"
#include "version/frmAbout.h"
#include "version/frmNewVersion.h"
#include "version/modVersion.h"

#include <QAction>
#include <QCheckBox>
#include <QDirIterator>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>

#include <memory>

using namespace TestSupport;

namespace {

QByteArray Request(const QByteArray& target, const QByteArray& host)
{
    return "GET " + target + " HTTP/1.1\r\nUser-Agent: " + programTitle().toLatin1() + "\r\nHost: " + host + "\r\n\r\n";
}

QList<frmNewVersion*> OpenNotices()
{
    QList<frmNewVersion*> notices;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* notice = qobject_cast<frmNewVersion*>(widget); notice && notice->isVisible())
            notices << notice;
    return notices;
}

frmNewVersion* OpenNotice()
{
    return OpenNotices().value(0);
}

void UseProxy(quint16 port)
{
    qputenv("http_proxy", "http://127.0.0.1:" + QByteArray::number(port) + "/");
}

} // namespace

// The version check's logic, its exchange with a real server directly and through a proxy, its notice, the About box.
class TestVersionCheck : public QObject
{
    Q_OBJECT

    QTemporaryDir m_programFolder;
    std::unique_ptr<ScriptedPlatform> m_platform;

    // One check against the server; true when it ended.
    static bool runCheck(VersionCheck& checker)
    {
        QSignalSpy finished(&checker, &VersionCheck::finished);
        checker.Start();
        return finished.count() == 1 || finished.wait(10000);
    }

    // Closes the notice with OK (or Website), ticking the box first when asked.
    static void closeNotice(frmNewVersion* notice, bool remind, QPushButton* frmNewVersion::*button)
    {
        QPointer<frmNewVersion> open(notice);
        if (remind)
            notice->chkRemind->click();
        QTest::mouseClick(notice->*button, Qt::LeftButton);
        QTRY_VERIFY(!open || !open->isVisible());
    }

private slots:
    void initTestCase()
    {
        modEnvironment::SetProgramFolder(m_programFolder.path());
        TestSupport::useTestAddresses();
    }
    void init()
    {
        TestSupport::clearSettings();
        QFile::remove(modError::LogFilePath());
        m_platform = std::make_unique<ScriptedPlatform>();
    }
    void cleanup()
    {
        for (const char* name : {"http_proxy", "no_proxy", "HTTP_PROXY", "NO_PROXY"})
            qunsetenv(name);
        while (frmNewVersion* notice = OpenNotice())
            notice->close();
        modDatabase::CloseDatabase(false);
        QVERIFY(m_platform->scriptDone());
        m_platform.reset();
    }

    // Whether version a is newer than b (since: "-"), or whether a notice of version a is
    // wanted while b runs and the notice of since was dismissed.
    void versions_data()
    {
        addColumns<QString, QString, QString, bool>("a", "b", "since", "yes");
        addRow("numeric, not text", "1.10.0", "1.4.3", "-", true);
        addRow("numeric, other way", "1.4.3", "1.10.0", "-", false);
        addRow("equal", "1.4.3", "1.4.3", "-", false);
        addRow("third group with letter", "1.4.3b", "1.4.3", "-", false);
        addRow("letter group newer", "1.4.4b", "1.4.3", "-", true);
        addRow("letter group older", "1.4.3b", "1.4.4", "-", false);
        addRow("first group decides", "2.0.0", "1.99.99", "-", true);
        addRow("first group smaller", "0.99.99", "1.0.0", "-", false);
        addRow("second group", "1.5.0", "1.4.9", "-", true);
        addRow("third group", "1.4.10", "1.4.9", "-", true);
        addRow("leading zeros", "1.04.3", "1.4.3", "-", false);
        addRow("beyond 16 bits", "1.4.40000", "1.4.39999", "-", true);
        addRow("long group", "1.4.100000000000000000000", "1.4.99999999999999999999", "-", true);
        addRow("garbage is zero", "garbage", "0.0.1", "-", false);
        addRow("anything beats garbage", "0.0.1", "garbage", "-", true);
        addRow("missing groups", "2", "1.9.9", "-", true);
        addRow("empty", "", "", "-", false);
        addRow("fourth part joins third", "1.4.3.1", "1.4.4", "-", true);
        addRow("notice, newer, never dismissed", "1.5.0", "1.4.3", "", true);
        addRow("notice, older, never dismissed", "1.4.2", "1.4.3", "", false);
        addRow("notice, same as running", "1.4.3", "1.4.3", "", false);
        addRow("notice, dismissed this one", "1.5.0", "1.4.3", "1.5.0", false);
        addRow("notice, newer than dismissed", "1.5.1", "1.4.3", "1.5.0", true);
        addRow("notice, dismissed a later one", "1.5.0", "1.4.3", "1.6.0", false);
        addRow("notice, dismissed is older than running", "1.4.4", "1.4.3", "1.2.0", true);
        addRow("notice, dismissed older, latest is running", "1.4.3", "1.4.3", "1.2.0", false);
        addRow("notice, dismissed older, latest older still", "1.3.0", "1.4.3", "1.2.0", false);
    }
    void versions()
    {
        auto [a, b, since, yes] = fetch<QString, QString, QString, bool>("a", "b", "since", "yes");
        QCOMPARE(since == "-" ? modVersion::IsNewerVersion(a, b) : modVersion::NoticeWanted(a, since, b), yes);
    }

    // The proxy named in the settings (when they enable one) or in the environment.
    void proxyFromText_data()
    {
        addColumns<QString, QString, QString>("source", "text", "proxy");
        addRow("settings disabled", "off", "proxy:8080", "");
        addRow("one for all", "settings", "proxy:8080", "proxy:8080");
        addRow("http in the middle", "settings", "ftp=f:21;http=web:3128;https=s:443", "web:3128");
        addRow("http first", "settings", "http=web:3128;ftp=f:21", "web:3128");
        addRow("http last", "settings", "ftp=f:21;http=web:3128", "web:3128");
        addRow("no http entry", "settings", "ftp=f:21;https=s:443", "");
        addRow("empty settings", "settings", "", "");
        addRow("plain", "environment", "proxy:3128", "proxy:3128");
        addRow("scheme and slash", "environment", "http://proxy:3128/", "proxy:3128");
        addRow("scheme only", "environment", "http://proxy:3128", "proxy:3128");
        addRow("credentials dropped", "environment", "http://user:secret@proxy:3128/", "proxy:3128");
        addRow("blanks", "environment", "  proxy:3128 ", "proxy:3128");
        addRow("no port", "environment", "http://proxy/", "proxy");
        addRow("empty environment", "environment", "", "");
    }
    void proxyFromText()
    {
        auto [source, text, proxy] = fetch<QString, QString, QString>("source", "text", "proxy");
        QCOMPARE(source == "environment" ? modVersion::ProxyFromEnvironment(text)
                                         : modVersion::ProxyFromSettings(source == "settings", text),
                 proxy);
    }

    void environmentPrefersLowerCase_data()
    {
        addColumns<QByteArray, QByteArray, QString, QString>("lower", "upper", "proxy", "noProxy");
        addRow("none", QByteArray(), QByteArray(), "", "");
        addRow("lower", QByteArray("http://a:1/"), QByteArray(), "a:1", "http://a:1/");
        addRow("upper", QByteArray(), QByteArray("b:2 "), "b:2", "b:2");
        addRow("both", QByteArray("a:1"), QByteArray("b:2"), "a:1", "a:1");
    }
    void environmentPrefersLowerCase()
    {
        auto [lower, upper, proxy, noProxy] =
            fetch<QByteArray, QByteArray, QString, QString>("lower", "upper", "proxy", "noProxy");
        qputenv("http_proxy", lower);
        qputenv("no_proxy", lower);
        qputenv("HTTP_PROXY", upper);
        qputenv("NO_PROXY", upper);
        QCOMPARE(modVersion::GetProxy(), proxy);
        QCOMPARE(modVersion::GetNoProxy(), noProxy);
    }

    void bypassesProxy_data()
    {
        addColumns<QString, int, QString, bool>("host", "port", "noProxy", "bypass");
        const QString host = "updates.addrion.test";
        addRow("empty", host, 80, "", false);
        addRow("every host", host, 80, "*", true);
        addRow("star among others is a name", host, 80, "a.test,*x", false);
        addRow("the host itself", host, 80, "updates.addrion.test", true);
        addRow("letter case and final dot", "Updates.Addrion.Test.", 80, "UPDATES.addrion.test", true);
        addRow("domain suffix", host, 80, "addrion.test", true);
        addRow("domain with leading dot", host, 80, ".addrion.test", true);
        addRow("domain with star", host, 80, "*.addrion.test", true);
        addRow("leading dot, bare domain", "addrion.test", 80, ".addrion.test", true);
        addRow("suffix of a word only", host, 80, "rion.test", false);
        addRow("a subdomain lists nothing above", "addrion.test", 80, "updates.addrion.test", false);
        addRow("second of a list, blanks", host, 80, "localhost , addrion.test", true);
        addRow("blank separated", host, 80, "localhost addrion.test", true);
        addRow("right port", host, 8080, "addrion.test:8080", true);
        addRow("wrong port", host, 80, "addrion.test:8080", false);
        addRow("address", "127.0.0.1", 80, "127.0.0.1", true);
        addRow("address tail is no domain", "127.0.0.1", 80, "0.0.1", false);
        addRow("address with port", "10.0.0.1", 3128, "10.0.0.1:3128", true);
        addRow("IPv6 address", "::1", 80, "::1", true);
        addRow("IPv6 in brackets with port", "[::1]", 81, "[::1]:81", true);
        addRow("IPv6, wrong port", "::1", 80, "[::1]:81", false);
    }
    void bypassesProxy()
    {
        auto [host, port, noProxy, bypass] = fetch<QString, int, QString, bool>("host", "port", "noProxy", "bypass");
        QCOMPARE(modVersion::BypassesProxy(host, quint16(port), noProxy), bypass);
    }

    void proxyParts_data()
    {
        addColumns<QString, QString, int, int>("proxy", "host", "port", "failure");
        addRow("host and port", "proxy.lan:3128", "proxy.lan", 3128, 0);
        addRow("high port", "p:65535", "p", 65535, 0);
        addRow("no colon", "proxy.lan", "proxy.lan", 0, 13);
        addRow("port not a number", "proxy:abc", "proxy", 0, 13);
        addRow("empty port", "proxy:", "proxy", 0, 13);
        addRow("port too large", "proxy:70000", "proxy", 0, 6);
        addRow("negative port", "proxy:-1", "proxy", 0, 6);
        addRow("port zero", "proxy:0", "proxy", 0, 5);
    }
    void proxyParts()
    {
        auto [proxy, host, port, failure] = fetch<QString, QString, int, int>("proxy", "host", "port", "failure");
        modVersion::Failure found;
        QCOMPARE(modVersion::ProxyHost(proxy), host);
        QCOMPARE(int(modVersion::ProxyPort(proxy, &found)), port);
        QCOMPARE(found.number, failure);
        QCOMPARE(found.description.isEmpty(), failure == 0);
    }

    void answer_data()
    {
        addColumns<QByteArray, int, QString, bool>("answer", "status", "body", "complete");
        auto ok = [](const char* rest) -> QByteArray { return "HTTP/1.1 200 OK\r\n" + QByteArray(rest); };
        addRow("ok with length", ok("Content-Length: 5\r\n\r\n1.5.0"), 200, "1.5.0", true);
        addRow("body still coming", ok("Content-Length: 5\r\n\r\n1.5"), 200, "1.5", false);
        addRow("header still coming", ok("Content-Le"), 200, "", false);
        addRow("length in other case", ok("content-length:7\r\n\r\n1.5.0\r\n"), 200, "1.5.0", true);
        addRow("no length", ok("Server: x\r\n\r\n1.5.0"), 200, "1.5.0", false);
        addRow("not found", QByteArray("HTTP/1.1 404 Not Found\r\nContent-Length: 3\r\n\r\nno!"), 404, "no!", true);
        addRow("empty body", ok("Content-Length: 0\r\n\r\n"), 200, "", true);
        addRow("body is only a line end", ok("Content-Length: 2\r\n\r\n\r\n"), 200, "", true);
        addRow("blank line inside body", ok("Content-Length: 9\r\n\r\n1.5\r\n\r\n.0"), 200, "1.5\r\n\r\n.0", true);
        addRow("nothing", QByteArray(), 0, "", false);
        addRow("not http", QByteArray("SSH-2.0-OpenSSH\r\n"), 0, "", false);
        // Found by fuzzing: a status is three digits, without sign or blanks.
        addRow("garbled header", QByteArray(":\r\nd1\0:\n0-5\r\n\r\n1@.5.0", 21), 0, "1@.5.0", false);
        addRow("status with a sign", QByteArray("HTTP/1.1 -5 Odd"), 0, "", false);
        addRow("status with a plus", QByteArray("HTTP/1.1 +20 Odd"), 0, "", false);
        addRow("status after a blank", QByteArray("HTTP/1.1  20 Odd"), 0, "", false);
        addRow("two digits", QByteArray("HTTP/1.1 20"), 0, "", false);
        addRow("HTTP/1.0", QByteArray("HTTP/1.0 404 Not Found"), 404, "", false);
    }
    void answer()
    {
        auto [answer, status, body, complete] =
            fetch<QByteArray, int, QString, bool>("answer", "status", "body", "complete");
        QCOMPARE(modVersion::AnswerStatus(answer), status);
        QCOMPARE(modVersion::AnswerBody(answer), body);
        QCOMPARE(modVersion::AnswerComplete(answer), complete);
    }

    void exchange_data()
    {
        addColumns<bool, QByteArray, int, bool, QString>("viaProxy", "answer", "ending", "notice", "latest");
        const QByteArray notFound("HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nNot found");
        const QByteArray newer = CannedTcpServer::ok("1.5.0"), unsized("HTTP/1.1 200 OK\r\n\r\n1.5.0");
        const int open = CannedTcpServer::KeepOpen, close = CannedTcpServer::Close;
        for (bool viaProxy : {false, true}) {
            QTest::addRow("%s, newer", viaProxy ? "proxy" : "direct") << viaProxy << newer << open << true << "1.5.0";
            QTest::addRow("%s, 404", viaProxy ? "proxy" : "direct") << viaProxy << notFound << open << false << "";
        }
        addRow("empty body", false, CannedTcpServer::ok(""), open, false, "");
        addRow("line end after the number", false, CannedTcpServer::ok("1.5.0\r\n"), open, true, "1.5.0");
        addRow("404 and closed", false, notFound, close, false, "");
        addRow("header and body apart", false, newer, int(CannedTcpServer::Split), true, "1.5.0");
        addRow("no length, server closes", false, unsized, close, true, "1.5.0");
        addRow("no length, left open", false, unsized, open, true, "1.5.0");
    }
    void exchange()
    {
        auto [viaProxy, answer, ending, notice, latest] =
            fetch<bool, QByteArray, int, bool, QString>("viaProxy", "answer", "ending", "notice", "latest");

        CannedTcpServer server(answer, CannedTcpServer::Ending(ending));
        QVERIFY(server.isListening());
        QWidget window;
        if (viaProxy)
            UseProxy(server.port());
        VersionCheck checker(viaProxy ? "updates.addrion.test" : "127.0.0.1", viaProxy ? 80 : server.port(), &window);
        QSignalSpy arrived(checker.wskMain, &QTcpSocket::readyRead);
        QSignalSpy finished(&checker, &VersionCheck::finished);
        checker.Start();
        QTRY_COMPARE(server.requests().size(), 1);
        const QByteArray expected =
            viaProxy ? Request("http://updates.addrion.test/addrion/info/latestversion.txt", "updates.addrion.test")
                     : Request("/addrion/info/latestversion.txt", "127.0.0.1:" + QByteArray::number(server.port()));
        QCOMPARE(server.requests().constFirst(), expected);
        if (ending == CannedTcpServer::Split) {
            QTRY_VERIFY(!arrived.isEmpty());
            QVERIFY(finished.isEmpty());
            server.sendRest();
        }

        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(OpenNotices().size(), notice ? 1 : 0);
        QCOMPARE(checker.LatestVersion(), latest);
        QVERIFY(!checker.IsRunning());
        QCOMPARE(checker.wskMain->state(), QAbstractSocket::UnconnectedState);
        QTRY_VERIFY(server.clientGone(0));
        QCOMPARE(server.connections(), 1);
        QVERIFY(m_platform->messages().isEmpty());
    }

    void noticeOnceForEachVersion()
    {
        CannedTcpServer server(CannedTcpServer::ok("1.5.0"));
        QVERIFY(server.isListening());
        QWidget window;
        VersionCheck checker("127.0.0.1", server.port(), &window);

        // Shown again while the box is not ticked; the web site button opens the site and closes the notice.
        for (int round = 0; round < 2; ++round) {
            QVERIFY(runCheck(checker));
            frmNewVersion* notice = OpenNotice();
            QVERIFY(notice);
            QVERIFY(notice->isModal());
            QCOMPARE((QStringList{notice->windowTitle(), notice->lblNewVersion->text(), notice->chkRemind->text()}),
                     (QStringList{"Addrion 1.5.0", "Addrion 1.5.0 is available!",
                                  "Do not remind me again for this version."}));
            if (round == 0) { // its sound plays, and again whenever it becomes the active window
                QTRY_COMPARE(m_platform->callsOf("sound").size(), 1);
                QCOMPARE(m_platform->callsOf("sound").constFirst().text,
                         modEnvironment::ProgramFolder() + "Sound/default.wav");
                window.show();
                QApplication::setActiveWindow(&window);
                QTRY_VERIFY(!notice->isActiveWindow());
                notice->activateWindow();
                QTRY_COMPARE(m_platform->callsOf("sound").size(), 2);
            }
            closeNotice(notice, false, round == 0 ? &frmNewVersion::cmdOK : &frmNewVersion::cmdWebsite);
            QCOMPARE(TestSupport::readSetting("Check version Since"), QString());
            QCOMPARE(m_platform->callsOf("url").size(), round);
        }
        QCOMPARE(m_platform->callsOf("url").constFirst().text, QString(TestSupport::TestWebsite));

        // Ticked, the box keeps this version away, also when closed through the web site (OK: at a start).
        QVERIFY(runCheck(checker));
        QVERIFY(OpenNotice());
        closeNotice(OpenNotice(), true, &frmNewVersion::cmdWebsite);
        QCOMPARE(TestSupport::readSetting("Check version Since"), QString("1.5.0"));

        QVERIFY(runCheck(checker));
        QCOMPARE(OpenNotices().size(), 0);
        QCOMPARE(checker.LatestVersion(), QString("1.5.0"));

        server.setAnswer(CannedTcpServer::ok("1.5.1"));
        QVERIFY(runCheck(checker));
        QVERIFY(OpenNotice());
        QCOMPARE(OpenNotice()->windowTitle(), QString("Addrion 1.5.1"));
        QCOMPARE(server.requests().size(), 5);
    }

    void failedConnectionShowsNothing_data() { addTwoRows("viaProxy", "direct", "proxy"); }
    void failedConnectionShowsNothing()
    {
        QFETCH(bool, viaProxy);
        const quint16 port = CannedTcpServer().port(); // just free: nobody listens there now
        QWidget window;
        if (viaProxy)
            UseProxy(port);
        VersionCheck checker("127.0.0.1", viaProxy ? 80 : port, &window);
        QVERIFY(runCheck(checker));
        QVERIFY(!checker.IsRunning());
        QCOMPARE(OpenNotices().size(), 0);
        QVERIFY(checker.LatestVersion().isEmpty());
        QVERIFY(m_platform->calls().isEmpty());
        QVERIFY(!QFile::exists(modError::LogFilePath()));
    }

    void unusableProxyIsLogged()
    {
        CannedTcpServer server(CannedTcpServer::ok("1.5.0"));
        QVERIFY(server.isListening());
        qputenv("http_proxy", "127.0.0.1:99999");
        QWidget window;
        VersionCheck checker("127.0.0.1", server.port(), &window);
        QVERIFY(runCheck(checker));
        QCOMPARE(checker.wskMain->state(), QAbstractSocket::UnconnectedState);
        const QString log = QString::fromUtf8(TestSupport::readFile(modError::LogFilePath())).trimmed();
        QCOMPARE(log.count('\n'), 0);
        QVERIFY2(
            log.endsWith(" - The following error occured in the function \"Check Version\" withAddrion: 6 - Overflow"),
            qPrintable(log));
        // Nothing went to the server directly instead.
        QCOMPARE(server.connections(), 0);
        QVERIFY(m_platform->calls().isEmpty());
    }

    void newCheckAbandonsTheOneInProgress()
    {
        CannedTcpServer server({}, CannedTcpServer::Silent);
        QVERIFY(server.isListening());
        QWidget window;
        VersionCheck checker("127.0.0.1", server.port(), &window);
        QSignalSpy finished(&checker, &VersionCheck::finished);
        checker.Start();
        QTRY_COMPARE(server.requests().size(), 1);
        QVERIFY(checker.IsRunning());

        server.setAnswer(CannedTcpServer::ok("1.5.0"));
        checker.Start();
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(server.connections(), 2);
        QTRY_VERIFY(server.clientGone(0));
        QCOMPARE(OpenNotices().size(), 1);
    }

    void menuEntrySwitchesTheCheck()
    {
        CannedTcpServer server(CannedTcpServer::ok("1.5.0"));
        QVERIFY(server.isListening());
        frmMain window("");
        RegisterWindows(window);
        window.Load();
        VersionCheck* checker = modVersion::InstallVersionCheck(window, "127.0.0.1", server.port());
        QSignalSpy finished(checker, &VersionCheck::finished);
        QVERIFY(control<QAction>(&window, "mnuOptionsCheck")->isCheckable());
        QVERIFY(control<QAction>(&window, "mnuOptionsCheck")->isChecked());

        control<QAction>(&window, "mnuOptionsCheck")->trigger();
        QVERIFY(!control<QAction>(&window, "mnuOptionsCheck")->isChecked());
        QCOMPARE(TestSupport::readSetting("Check version"), QString("0"));
        QVERIFY(!checker->IsRunning());

        control<QAction>(&window, "mnuOptionsCheck")->trigger();
        QVERIFY(control<QAction>(&window, "mnuOptionsCheck")->isChecked());
        QCOMPARE(TestSupport::readSetting("Check version"), QString("1"));
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(server.requests().size(), 1);
        QVERIFY(OpenNotice());
        OpenNotice()->close();

        // At a start, a setting other than "1" leaves the check off and the entry unticked.
        TestSupport::writeSetting("Check version", "yes");
        modVersion::CheckVersion(window);
        QVERIFY(!control<QAction>(&window, "mnuOptionsCheck")->isChecked());
        QVERIFY(!checker->IsRunning());
        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(TestSupport::readSetting("Check version"), QString("yes"));
    }

    // A program start as the user sees it: the main window, then the check through the proxy.
    void startShowsTheNoticeOnce()
    {
        CannedTcpServer server(CannedTcpServer::ok("1.5.0"));
        QVERIFY(server.isListening());
        UseProxy(server.port());
        auto start = [](bool& noticeShown, bool remind) {
            frmMain window("");
            RegisterWindows(window);
            window.Load();
            window.show();
            QSignalSpy finished(modVersion::Checker(window), &VersionCheck::finished);
            modVersion::CheckVersion(window);
            QTRY_COMPARE(finished.count(), 1);
            noticeShown = OpenNotice() != nullptr;
            if (noticeShown)
                closeNotice(OpenNotice(), remind, &frmNewVersion::cmdOK);
            window.close();
        };
        bool shown = false;
        start(shown, true);
        QVERIFY(!QTest::currentTestFailed() && shown);
        start(shown, false);
        QVERIFY(!QTest::currentTestFailed() && !shown);
        const QByteArray expected = Request(TestSupport::TestUpdateUrl, TestSupport::TestUpdateHost);
        QCOMPARE(server.requests(), QList<QByteArray>(2, expected));
    }

    // A build without update address and web site asks nobody, offers no check and no link to the site.
    void noAddressesNoCheckNoLink()
    {
        CannedTcpServer proxy(CannedTcpServer::ok("1.5.0"));
        QVERIFY(proxy.isListening());
        UseProxy(proxy.port());
        TestSupport::useNoAddresses();
        frmMain window("");
        RegisterWindows(window);
        window.Load();
        modVersion::CheckVersion(window);
        frmAbout about;
        frmNewVersion notice("1.5.0");
        TestSupport::useTestAddresses();
        QCOMPARE(TestSupport::readSetting("Check version"), QString("1"));
        QVERIFY(!control<QAction>(&window, "mnuOptionsCheck")->isVisible());
        QVERIFY(!window.findChild<VersionCheck*>());
        QCOMPARE(proxy.connections(), 0);
        about.show();
        notice.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about) && QTest::qWaitForWindowExposed(&notice));
        // The About box's link label and link, its OK; the notice's web site button, its OK.
        QCOMPARE((QList<bool>{about.lblWebsite->isVisible(), about.lblWebsite2->isVisible(), about.cmdOK->isVisible(),
                              notice.cmdWebsite->isVisible(), notice.cmdOK->isVisible()}),
                 (QList<bool>{false, false, true, false, true}));
    }

    // Hosts named by no_proxy are asked directly, whatever http_proxy says.
    void noProxyGoesDirect_data()
    {
        // noProxy: %1 stands for the server's port
        addColumns<QString, bool>("noProxy", "direct");
        QTest::newRow("not set") << "" << false;
        QTest::newRow("the address") << "localhost, 127.0.0.1" << true;
        QTest::newRow("the address and its port") << "127.0.0.1:%1" << true;
        QTest::newRow("another port") << "127.0.0.1:1" << false;
    }
    void noProxyGoesDirect()
    {
        auto [noProxy, direct] = fetch<QString, bool>("noProxy", "direct");
        CannedTcpServer server(CannedTcpServer::ok(Version::AppVersion));
        CannedTcpServer proxy(CannedTcpServer::ok(Version::AppVersion));
        QVERIFY(server.isListening() && proxy.isListening());
        UseProxy(proxy.port());
        qputenv("no_proxy", noProxy.arg(server.port()).toUtf8());
        QWidget window;
        VersionCheck checker("127.0.0.1", server.port(), &window);
        QVERIFY(runCheck(checker));
        QCOMPARE(server.requests().size(), direct ? 1 : 0);
        QCOMPARE(proxy.requests().size(), direct ? 0 : 1);
    }

    void aboutBox_data()
    {
        // frame: the translation frame's title, labels and values, "" when it is hidden
        addColumns<QString, QByteArray, QString, QString>("language", "file", "caption", "frame");
        addRow("built-in English", "", QByteArray(), "About", "");
        addRow("file without information", "Plain", QByteArray("[Translation]\nAbout=Info\n"), "Info", "");
        addRow("information without a language", "Nameless",
               QByteArray("[Info]\nVersion=1.2.0\nTranslator=Someone\n[Translation]\nAbout=Info\n"), "Info", "");
        addRow("language file missing", "Missing", QByteArray(), "About", "");
        addRow("translated words", "Test",
               QByteArray("[Info]\nLanguage=Deutsch\nVersion=1.4.2\nTranslator=Anna Beispiel\n"
                          "[Translation]\nAbout=Über\nTranslation=Übersetzung\nVersion=Fassung\n"
                          "Website=Webseite\nLanguage=Sprache\nTranslator=Übersetzer\n"),
               "Über", "Übersetzung (Fassung 1.4.2) Webseite: Sprache: Übersetzer: Deutsch Anna Beispiel");
        addRow("words left in English", "Test",
               QByteArray("[Info]\nLanguage=Dansk\nVersion=1.2.0\nTranslator=Ole\n[Translation]\nCopy=Kopier\n"),
               "About", "Translation (Version 1.2.0) Website: Language: Translator: Dansk Ole");
    }
    void aboutBox()
    {
        auto [language, file, caption, frame] =
            fetch<QString, QByteArray, QString, QString>("language", "file", "caption", "frame");
        if (!file.isEmpty())
            QVERIFY(TestSupport::writeFile(m_programFolder.filePath("Language/" + language + ".ini"), file));
        TestSupport::writeSetting("Language", language);

        frmAbout about;
        // The version line never changes with the language.
        QCOMPARE((QStringList{about.windowTitle(), about.fraInfo->title(), about.lblWebsite2->text()}),
                 (QStringList{caption, TestSupport::programTitle(), TestSupport::TestWebsite}));
        QVERIFY(!about.imgLogo->pixmap().isNull());
        QCOMPARE(about.fraTranslation->isHidden(), frame.isEmpty());
        if (!frame.isEmpty())
            QCOMPARE(
                QStringList({about.fraTranslation->title(), about.lblWebsite->text(), about.lblLanguage->text(),
                             about.lblTranslator->text(), about.lblLanguage2->text(), about.lblTranslator2->text()})
                    .join(' '),
                frame);
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        QCOMPARE(about.fraTranslation->isVisible(), !frame.isEmpty());

        // Back to English: the frame goes away again.
        TestSupport::writeSetting("Language", "");
        about.LoadLanguage();
        QVERIFY(!about.fraTranslation->isVisible());
        QCOMPARE(about.windowTitle(), QString("About"));
    }

    void websiteLinkOpens_data() { addTwoRows("byKey", "click", "enter key"); }
    // Help > About opens the box modally; its link opens the site and keeps it open, only OK closes it.
    void websiteLinkOpens()
    {
        QFETCH(bool, byKey);
        frmMain window("");
        RegisterWindows(window);
        bool stayedOpen = false;
        auto ran = TestSupport::onModal<frmAbout>([&](frmAbout* about) {
            if (byKey) {
                about->lblWebsite2->setFocus();
                QTest::keyClick(about->lblWebsite2, Qt::Key_Return);
            } else {
                QTest::mouseClick(about->lblWebsite2, Qt::LeftButton);
            }
            stayedOpen = about->isVisible();
            QTest::mouseClick(about->lblWebsite, Qt::LeftButton);
            QTest::mouseClick(about->cmdOK, Qt::LeftButton);
        });
        control<QAction>(&window, "mnuHelpAbout")->trigger();
        QVERIFY(*ran);
        QVERIFY(stayedOpen);
        QVERIFY(!QApplication::activeModalWidget());
        const auto urls = m_platform->callsOf("url");
        QCOMPARE(urls.size(), 1);
        QCOMPARE(urls.constFirst().text, QString(TestSupport::TestWebsite));
    }

    // Nothing shipped (the program and the folders beside it) sends a user to a placeholder address.
    void nothingShippedNamesAPlaceholderSite()
    {
        const QFileInfo program(TestSupport::executable());
        QVERIFY2(program.isFile(), "ADDRION_EXECUTABLE names no program");
        QStringList files{program.filePath()};
        QDirIterator shipped(program.absolutePath(), QDir::Files, QDirIterator::Subdirectories);
        while (shipped.hasNext()) {
            const QString file = shipped.next();
            if (file.contains("/Language/") || file.contains("/Calendar/") || file.contains("/Css/"))
                files << file;
        }
        QVERIFY(files.size() > 30);
        static const QRegularExpression placeholder("example\\.(org|net|com)");
        for (const QString& file : files) {
            const QString contents = QString::fromLatin1(TestSupport::readFile(file));
            QVERIFY2(!placeholder.match(contents).hasMatch(),
                     qPrintable(file + ": " + placeholder.match(contents).captured()));
        }
    }
};

ADDRION_TEST_MAIN(TestVersionCheck)
#include "tst_versioncheck.moc"
