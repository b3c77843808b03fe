#include "DataRow.h"
#include "TestSupport.h"

#include "version/modVersion.h"

using TestSupport::addRow;

// Version comparison, the choice of the proxy and the reading of the server's answer.
class TestVersionLogic : public QObject
{
    Q_OBJECT

private slots:
    void isNewerVersion_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("newer");
        addRow("numeric, not text", "1.10.0", "1.4.3", true);
        addRow("numeric, other way", "1.4.3", "1.10.0", false);
        addRow("equal", "1.4.3", "1.4.3", false);
        addRow("third group with letter", "1.4.3b", "1.4.3", false);
        addRow("letter group newer", "1.4.4b", "1.4.3", true);
        addRow("letter group older", "1.4.3b", "1.4.4", false);
        addRow("first group decides", "2.0.0", "1.99.99", true);
        addRow("first group smaller", "0.99.99", "1.0.0", false);
        addRow("second group", "1.5.0", "1.4.9", true);
        addRow("third group", "1.4.10", "1.4.9", true);
        addRow("leading zeros", "1.04.3", "1.4.3", false);
        addRow("beyond 16 bits", "1.4.40000", "1.4.39999", true);
        addRow("long group", "1.4.100000000000000000000", "1.4.99999999999999999999", true);
        addRow("garbage is zero", "garbage", "0.0.1", false);
        addRow("anything beats garbage", "0.0.1", "garbage", true);
        addRow("missing groups", "2", "1.9.9", true);
        addRow("empty", "", "", false);
        addRow("fourth part joins third", "1.4.3.1", "1.4.4", true);
    }
    void isNewerVersion()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, newer);
        QCOMPARE(modVersion::IsNewerVersion(a, b), newer);
    }

    void noticeWanted_data()
    {
        QTest::addColumn<QString>("latest");
        QTest::addColumn<QString>("since");
        QTest::addColumn<bool>("wanted");
        addRow("newer, never dismissed", "1.5.0", "", true);
        addRow("older, never dismissed", "1.4.2", "", false);
        addRow("same as running", "1.4.3", "", false);
        addRow("dismissed this one", "1.5.0", "1.5.0", false);
        addRow("newer than dismissed", "1.5.1", "1.5.0", true);
        addRow("dismissed a later one", "1.5.0", "1.6.0", false);
        addRow("dismissed is older than running", "1.4.4", "1.2.0", true);
        addRow("dismissed older, latest is running", "1.4.3", "1.2.0", false);
        addRow("dismissed older, latest older still", "1.3.0", "1.2.0", false);
    }
    void noticeWanted()
    {
        QFETCH(QString, latest);
        QFETCH(QString, since);
        QFETCH(bool, wanted);
        QCOMPARE(modVersion::NoticeWanted(latest, since, "1.4.3"), wanted);
    }

    void proxyFromSettings_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("proxy");
        addRow("disabled", false, "proxy:8080", "");
        addRow("one for all", true, "proxy:8080", "proxy:8080");
        addRow("http in the middle", true, "ftp=f:21;http=web:3128;https=s:443", "web:3128");
        addRow("http first", true, "http=web:3128;ftp=f:21", "web:3128");
        addRow("http last", true, "ftp=f:21;http=web:3128", "web:3128");
        addRow("no http entry", true, "ftp=f:21;https=s:443", "");
        addRow("empty", true, "", "");
    }
    void proxyFromSettings()
    {
        QFETCH(bool, enabled);
        QFETCH(QString, server);
        QFETCH(QString, proxy);
        QCOMPARE(modVersion::ProxyFromSettings(enabled, server), proxy);
    }

    void proxyFromEnvironment_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("proxy");
        addRow("plain", "proxy:3128", "proxy:3128");
        addRow("scheme and slash", "http://proxy:3128/", "proxy:3128");
        addRow("scheme only", "http://proxy:3128", "proxy:3128");
        addRow("credentials dropped", "http://user:secret@proxy:3128/", "proxy:3128");
        addRow("blanks", "  proxy:3128 ", "proxy:3128");
        addRow("no port", "http://proxy/", "proxy");
        addRow("empty", "", "");
    }
    void proxyFromEnvironment()
    {
        QFETCH(QString, value);
        QFETCH(QString, proxy);
        QCOMPARE(modVersion::ProxyFromEnvironment(value), proxy);
    }

    void getProxyPrefersLowerCase_data()
    {
        QTest::addColumn<QByteArray>("lower");
        QTest::addColumn<QByteArray>("upper");
        QTest::addColumn<QString>("proxy");
        addRow("none", QByteArray(), QByteArray(), "");
        addRow("lower", QByteArray("http://a:1/"), QByteArray(), "a:1");
        addRow("upper", QByteArray(), QByteArray("b:2"), "b:2");
        addRow("both", QByteArray("a:1"), QByteArray("b:2"), "a:1");
    }
    void getProxyPrefersLowerCase()
    {
        QFETCH(QByteArray, lower);
        QFETCH(QByteArray, upper);
        QFETCH(QString, proxy);
        qputenv("http_proxy", lower);
        qputenv("HTTP_PROXY", upper);
        const QString found = modVersion::GetProxy();
        qunsetenv("http_proxy");
        qunsetenv("HTTP_PROXY");
        QCOMPARE(found, proxy);
    }

    void bypassesProxy_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("noProxy");
        QTest::addColumn<bool>("bypass");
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
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(QString, noProxy);
        QFETCH(bool, bypass);
        QCOMPARE(modVersion::BypassesProxy(host, quint16(port), noProxy), bypass);
    }

    void getNoProxyPrefersLowerCase()
    {
        qputenv("no_proxy", "a.test");
        qputenv("NO_PROXY", "b.test");
        const QString both = modVersion::GetNoProxy();
        qunsetenv("no_proxy");
        const QString upper = modVersion::GetNoProxy();
        qunsetenv("NO_PROXY");
        QCOMPARE(both, QString("a.test"));
        QCOMPARE(upper, QString("b.test"));
        QCOMPARE(modVersion::GetNoProxy(), QString());
    }

    void proxyParts_data()
    {
        QTest::addColumn<QString>("proxy");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<int>("failure");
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
        QFETCH(QString, proxy);
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(int, failure);
        modVersion::Failure found;
        QCOMPARE(modVersion::ProxyHost(proxy), host);
        QCOMPARE(int(modVersion::ProxyPort(proxy, &found)), port);
        QCOMPARE(found.number, failure);
        QCOMPARE(found.description.isEmpty(), failure == 0);
    }

    void answer_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("complete");
        addRow("ok with length", QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n1.5.0"), 200, "1.5.0", true);
        addRow("body still coming", QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n1.5"), 200, "1.5", false);
        addRow("header still coming", QByteArray("HTTP/1.1 200 OK\r\nContent-Le"), 200, "", false);
        addRow("length in other case", QByteArray("HTTP/1.1 200 OK\r\ncontent-length:7\r\n\r\n1.5.0\r\n"), 200, "1.5.0",
               true);
        addRow("no length", QByteArray("HTTP/1.1 200 OK\r\nServer: x\r\n\r\n1.5.0"), 200, "1.5.0", false);
        addRow("not found", QByteArray("HTTP/1.1 404 Not Found\r\nContent-Length: 3\r\n\r\nno!"), 404, "no!", true);
        addRow("empty body", QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"), 200, "", true);
        addRow("body is only a line end", QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n\r\n"), 200, "",
               true);
        addRow("blank line inside body", QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\n1.5\r\n\r\n.0"), 200,
               "1.5\r\n\r\n.0", true);
        addRow("nothing", QByteArray(), 0, "", false);
        addRow("not http", QByteArray("SSH-2.0-OpenSSH\r\n"), 0, "", false);
    }
    void answer()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(bool, complete);
        QCOMPARE(modVersion::AnswerStatus(answer), status);
        QCOMPARE(modVersion::AnswerBody(answer), body);
        QCOMPARE(modVersion::AnswerComplete(answer), complete);
    }
};

ADDRION_TEST_MAIN(TestVersionLogic)
#include "tst_versionlogic.moc"
