// The plant dashboard in a real browser: mosquitto with a websockets listener serving the page
// (http_dir) and an access list, `quorvel serve` with the demo's boards played by virtual boards,
// and a headless Chromium driven through chromedriver (WebDriver over HTTP). The page lists the
// boards, shows a value another client published, sends a text that reaches the virtual board
// byte for byte, shows a board whose device does not answer as an error, and says the broker's
// refusal to a login that may only watch. Pictures of the page at desktop and tablet widths go to
// QUORVEL_SCREENSHOT_DIR when it is set.
#include "CliFrames.h"
#include "DemoBoards.h"
#include "FreePort.h"
#include "service/MqttClient.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
// Just enough of the WebDriver protocol to drive one page.
class Browser {
public:
    // Opens a WebDriver session and keeps its id. It tries up to 50 times, 200 ms apart (about 10
    // s), because chromedriver may not be listening yet. Each failed reply overwrites *error, so
    // the caller sees the last one. error must not be null.
    bool start(quint16 port, QString* error) {
        m_base = u"http://127.0.0.1:%1"_s.arg(port);
        // Headless Chromium at 1280x900. watchesAndDrivesTheBoards restores this size after its
        // tablet picture.
        const QJsonObject options{
            {u"binary"_s, QStandardPaths::findExecutable(u"chromium"_s)},
            {u"args"_s, QJsonArray{u"--headless=new"_s, u"--no-sandbox"_s, u"--disable-gpu"_s,
                                   u"--window-size=1280,900"_s, u"--disable-dev-shm-usage"_s}}};
        // W3C new-session body: the Chrome options sit under alwaysMatch, beside browserName.
        const QJsonObject caps{
            {u"capabilities"_s,
             QJsonObject{{u"alwaysMatch"_s, QJsonObject{{u"browserName"_s, u"chrome"_s},
                                                        {u"goog:chromeOptions"_s, options}}}}}};
        for (int attempt = 0; attempt < 50 && m_session.isEmpty(); ++attempt) {
            const QJsonObject v = call("POST", u"/session"_s, caps).toObject();
            m_session = v.value(u"sessionId"_s).toString();
            if (m_session.isEmpty()) {
                *error = QString::fromUtf8(QJsonDocument(v).toJson());
                QTest::qWait(200); // chromedriver still starting
            }
        }
        return !m_session.isEmpty();
    }
    void quit() {
        // DELETE on /session/<id> ends the session. Clearing the id afterwards makes a second quit
        // do nothing.
        if (!m_session.isEmpty()) call("DELETE", s(u""_s));
        m_session.clear();
    }
    void go(const QString& url) { call("POST", s(u"/url"_s), QJsonObject{{u"url"_s, url}}); }
    // Runs the script synchronously in the page and returns what the script returns. A script
    // without `return` yields null, so every script here ends with one.
    QJsonValue js(const QString& script) {
        return call("POST", s(u"/execute/sync"_s),
                    QJsonObject{{u"script"_s, script}, {u"args"_s, QJsonArray{}}});
    }
    // An element reference comes back under the W3C element key. An error reply has no such key,
    // so a selector with no match gives an empty string. The polling loops rely on this.
    QString find(const QString& css) {
        const QJsonObject e =
            call("POST", s(u"/element"_s), QJsonObject{{u"using"_s, u"css selector"_s}, {u"value"_s, css}})
                .toObject();
        return e.value(u"element-6066-11e4-a52e-4f735466cecf"_s).toString();
    }
    // Returns false only when no element matches. The click reply itself is not checked.
    bool click(const QString& css) {
        const QString id = find(css);
        if (id.isEmpty()) return false;
        call("POST", s(u"/element/"_s + id + u"/click"_s), QJsonObject{});
        return true;
    }
    bool type(const QString& css, const QString& text) {
        const QString id = find(css);
        if (id.isEmpty()) return false;
        // Clears first so the new text replaces what the field held; sending keys alone would add
        // to it.
        call("POST", s(u"/element/"_s + id + u"/clear"_s), QJsonObject{});
        call("POST", s(u"/element/"_s + id + u"/value"_s), QJsonObject{{u"text"_s, text}});
        return true;
    }
    void size(int width, int height) {
        call("POST", s(u"/window/rect"_s), QJsonObject{{u"width"_s, width}, {u"height"_s, height}});
    }
    // The screenshot comes back as base64 PNG and is decoded here. A failed call decodes to an
    // empty array.
    QByteArray screenshot() {
        return QByteArray::fromBase64(call("GET", s(u"/screenshot"_s)).toString().toLatin1());
    }

private:
    // Builds /session/<id> + path. Before start succeeds, the id is empty.
    QString s(const QString& path) const { return u"/session/"_s + m_session + path; }
    // Sends one request and blocks in a nested event loop until the reply finishes or 60 s pass.
    // Only POST carries the JSON body; GET and DELETE send none.
    QJsonValue call(const QByteArray& verb, const QString& path, const QJsonObject& body = {}) {
        QNetworkRequest r(QUrl(m_base + path));
        r.setHeader(QNetworkRequest::ContentTypeHeader, u"application/json"_s);
        QNetworkReply* reply = m_net.sendCustomRequest(
            r, verb, verb == "GET" || verb == "DELETE" ? QByteArray() : QJsonDocument(body).toJson());
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        loop.exec();
        // Each WebDriver reply wraps its result as {"value": ...}. A timeout or unparsable body
        // therefore gives an undefined value.
        const QJsonValue v = QJsonDocument::fromJson(reply->readAll()).object().value(u"value"_s);
        reply->deleteLater();
        return v;
    }
    QNetworkAccessManager m_net;
    QString m_base, m_session;
};
} // namespace

class TestDashboard : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Runs the virtual boards and keeps the journal of frames they received. Tests read the
    // journal from a saved size onward.
    SimRunner m_sim;
    // Demo boards keyed by name. Parado is not among them.
    QMap<QString, VirtualBoard*> m_boards;
    // Stopped in cleanupTestCase in this order: driver, service, broker.
    QProcess m_broker, m_service, m_driver;
    // m_mqtt is the plain listener used by the service and the feeder. m_ws is the websockets
    // listener that also serves the page.
    quint16 m_mqtt = 0, m_ws = 0;
    // A second client logged in as operator. It publishes values the way another plant client
    // would.
    MqttClient* m_feeder = nullptr;
    Browser m_browser;
    // Empty when QUORVEL_SCREENSHOT_DIR is unset, which turns picture() into a no-op.
    QString m_shots;

    // A failing QVERIFY here returns only from this helper; the test is still marked failed.
    void writeFile(const QString& name, const QByteArray& text) {
        QFile f(m_dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // The page, logged in as user.
    void login(const QString& user, const QString& password) {
        // Loads the page from the broker's http_dir through the websockets port. The URL carries
        // the topic prefix and the login name; the password is typed into #pass.
        m_browser.go(u"http://127.0.0.1:%1/index.html?prefix=plant&user=%2"_s.arg(m_ws).arg(user));
        QTRY_VERIFY_WITH_TIMEOUT(!m_browser.find(u"#pass"_s).isEmpty(), 10000);
        QVERIFY(m_browser.type(u"#pass"_s, password));
        QVERIFY(m_browser.click(u"#connect"_s));
        // Logged in once the #connection element's class reads "ok".
        QTRY_VERIFY_WITH_TIMEOUT(
            m_browser.js(u"return document.getElementById('connection').className"_s).toString() == "ok"_L1,
            10000);
    }
    // Returns '' when the card or part is missing, so QTRY loops keep polling instead of failing.
    // part is a descendant selector: board "Industrial" with part ".face" gives
    // article[data-board="Industrial"] .face.
    QString cardText(const QString& board, const QString& part) {
        return m_browser
            .js(u"const c = document.querySelector('article[data-board=\"%1\"] %2'); return c ? c.textContent : ''"_s
                    .arg(board, part))
            .toString();
    }
    void picture(const QString& name) {
        if (m_shots.isEmpty()) return;
        // Scrolls to the top and gives the page 200 ms, so each picture starts at the page top.
        m_browser.js(u"window.scrollTo(0, 0); return 0"_s);
        QTest::qWait(200);
        QFile f(QDir(m_shots).filePath(name + u".png"_s));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(m_browser.screenshot());
    }

private slots:
    // The order matters. Boards and board files come before the service, the password and access
    // files before the broker, and the broker before the service and the feeder. chromedriver
    // starts last, with the browser session.
    void initTestCase() {
        const QString mosquitto =
            QStandardPaths::findExecutable(u"mosquitto"_s, {u"/usr/sbin"_s, u"/usr/bin"_s});
        const QString passwd =
            QStandardPaths::findExecutable(u"mosquitto_passwd"_s, {u"/usr/bin"_s, u"/usr/sbin"_s});
        const QString driver = QStandardPaths::findExecutable(u"chromedriver"_s);
        QVERIFY2(!mosquitto.isEmpty() && !passwd.isEmpty(),
                 "mosquitto is not installed (scripts/setup installs it)");
        QVERIFY2(!driver.isEmpty() && !QStandardPaths::findExecutable(u"chromium"_s).isEmpty(),
                 "chromium and chromium-driver are not installed (scripts/setup installs them)");
        m_shots = qEnvironmentVariable("QUORVEL_SCREENSHOT_DIR");
        QDir(m_dir.path()).mkpath(u"boards"_s);
        QString error;
        // Boards on 127.0.23.x addresses. An empty map means they did not start, with the reason
        // in error.
        m_boards = StartDemoBoards(m_sim, m_dir.filePath(u"boards"_s), u"127.0.23"_s, &error);
        QVERIFY2(!m_boards.isEmpty(), qPrintable(error));
        // A board whose device does not answer: the counter board at an address nobody listens on.
        QFile counter(m_dir.filePath(u"boards/Contador.qvb"_s));
        QVERIFY(counter.open(QIODevice::ReadOnly));
        writeFile(u"boards/Parado.qvb"_s,
                  QString::fromLatin1(counter.readAll())
                      .replace(QRegularExpression(u"ipa=[^\\r]*\\r\\nippuerto=[0-9]+"_s),
                               u"ipa=127.0.23.250\r\nippuerto=%1"_s.arg(FreePort(SOCK_STREAM)))
                      .toLatin1());

        // The broker: logins, an access list, and the page on its websockets listener.
        bool first = true;
        // One mosquitto_passwd run per login. -c on the first run creates the file, later runs add
        // to it, and -b takes the password from the command line.
        for (const auto& [user, password] :
             {std::pair{"service", "svc-pass"}, {"operator", "op-pass"}, {"viewer", "view-pass"}}) {
            QProcess p;
            p.start(passwd, (first ? QStringList{u"-c"_s} : QStringList{}) +
                                QStringList{u"-b"_s, m_dir.filePath(u"passwords"_s),
                                            QString::fromLatin1(user), QString::fromLatin1(password)});
            QVERIFY(p.waitForFinished(10000) && p.exitCode() == 0);
            first = false;
        }
        // viewer may only read plant/#. This is what makes the broker refuse its sends in
        // aWatcherCannotDrive.
        writeFile(u"acl"_s, "user service\ntopic readwrite plant/#\n\n"
                            "user operator\ntopic readwrite plant/#\n\n"
                            "user viewer\ntopic read plant/#\n");
        m_mqtt = FreePort(SOCK_STREAM);
        m_ws = FreePort(SOCK_STREAM);
        // With per_listener_settings false, the password file and access list hold on both
        // listeners. The second listener speaks websockets and serves web/dashboard, resolved from
        // the test's source directory.
        writeFile(u"mosquitto.conf"_s,
                  u"per_listener_settings false\nallow_anonymous false\npersistence false\n"
                  u"user root\n" // the test runs as root and its files are its own (0700)
                  u"password_file %1\nacl_file %2\n"
                  u"listener %3 127.0.0.1\n"
                  u"listener %4 127.0.0.1\nprotocol websockets\nhttp_dir %5\n"_s
                      .arg(m_dir.filePath(u"passwords"_s), m_dir.filePath(u"acl"_s))
                      .arg(m_mqtt)
                      .arg(m_ws)
                      .arg(QDir(QStringLiteral(QT_TESTCASE_SOURCEDIR "/../web/dashboard")).absolutePath())
                      .toLatin1());
        m_broker.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_broker.start(mosquitto, {u"-c"_s, m_dir.filePath(u"mosquitto.conf"_s)});
        // waitForStarted only means the process launched. The feeder's wait for Connected below
        // covers the broker actually listening.
        QVERIFY(m_broker.waitForStarted());

        // The service logs in as service. Its password comes from QUORVEL_MQTT_PASSWORD in its
        // environment, not from this file.
        writeFile(
            u"general.ini"_s,
            u"[MQTT]\r\nHost=127.0.0.1\r\nPort=%1\r\nClientId=line1\r\nPrefix=plant\r\nUser=service\r\n"_s
                .arg(m_mqtt)
                .toLatin1());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"QUORVEL_MQTT_PASSWORD"_s, u"svc-pass"_s);
        m_service.setProcessEnvironment(env);
        m_service.setProcessChannelMode(QProcess::ForwardedChannels);
        m_service.start(QStringLiteral(QUORVEL_CLI), {u"serve"_s, u"--folder"_s, m_dir.filePath(u"boards"_s),
                                                      u"--general"_s, m_dir.filePath(u"general.ini"_s)});
        QVERIFY(m_service.waitForStarted());

        MqttConnection c;
        c.port = m_mqtt;
        c.clientId = u"feeder"_s;
        c.user = u"operator"_s;
        c.password = u"op-pass"_s;
        m_feeder = new MqttClient(c, this);
        m_feeder->Start();
        QTRY_VERIFY_WITH_TIMEOUT(m_feeder->Connected(), 10000);

        // chromedriver gets a free port of its own. Browser::start retries while it comes up.
        const quint16 port = FreePort(SOCK_STREAM);
        m_driver.start(driver, {u"--port=%1"_s.arg(port)});
        QVERIFY(m_driver.waitForStarted());
        QVERIFY2(m_browser.start(port, &error), qPrintable(error));
    }

    // Ends the browser session while chromedriver still runs. Each process then gets 5 s after
    // terminate before kill.
    void cleanupTestCase() {
        m_browser.quit();
        for (QProcess* p : {&m_driver, &m_service, &m_broker}) {
            p->terminate();
            if (!p->waitForFinished(5000)) p->kill();
        }
    }

    void watchesAndDrivesTheBoards() {
        login(u"operator"_s, u"op-pass"_s);
        // Every board of the folder, from its claim.
        QTRY_VERIFY_WITH_TIMEOUT(
            m_browser.js(u"return document.querySelectorAll('article.board').length"_s).toInt() >=
                m_boards.size() + 1,
            20000);
        // The wait above counts the demo boards plus Parado, and allows more. Each named card is
        // then checked by its data-board attribute.
        for (const QString& b : {u"Alfanumerico"_s, u"Industrial"_s, u"Contador"_s, u"Parado"_s})
            QVERIFY2(!m_browser.find(u"article[data-board=\"%1\"]"_s.arg(b)).isEmpty(), qPrintable(b));

        // A value another client publishes shows on the page once the board has it.
        QVERIFY(m_feeder->Publish(u"plant/Industrial/set/values"_s, R"({"values": {"Piezas": 4321}})"));
        // The feeder publishes as operator; the page shows the value once the card's face holds
        // 4321.
        QTRY_VERIFY_WITH_TIMEOUT(cardText(u"Industrial"_s, u".face"_s).contains(u"4321"_s), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(
            m_browser
                .js(u"return document.querySelector('article[data-board=\"Industrial\"]').dataset.health"_s)
                .toString(),
            u"ok"_s, 10000);

        // A text typed on the page reaches the board byte for byte.
        const qsizetype journal = m_sim.journal().size();
        QVERIFY(
            m_browser.type(u"article[data-board=\"Alfanumerico\"] input[name=line1]"_s, u"Hola planta"_s));
        QVERIFY(m_browser.type(u"article[data-board=\"Alfanumerico\"] input[name=line2]"_s, u"Turno B"_s));
        QVERIFY(m_browser.type(u"article[data-board=\"Alfanumerico\"] input[name=line3]"_s, u"Meta 900"_s));
        QVERIFY(m_browser.click(u"article[data-board=\"Alfanumerico\"] form.texts button"_s));
        // "Enviado" in the card's result marks the send as done. Only then is the journal
        // compared.
        QTRY_VERIFY_WITH_TIMEOUT(cardText(u"Alfanumerico"_s, u".result"_s).startsWith(u"Enviado"_s), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(cardText(u"Alfanumerico"_s, u".face"_s).contains(u"Hola planta"_s), 10000);
        // Only entries added after the saved journal size count.
        const QList<QJsonObject> got = JournalOf(m_sim, u"Alfanumerico"_s, journal);
        QVERIFY(!got.isEmpty());
        // The same three lines, CRLF-ended, go to texts.txt. CliFrames builds the frames the CLI
        // makes from that file, and the hex of each received frame must match them in order.
        QFile texts(m_dir.filePath(u"texts.txt"_s));
        QVERIFY(texts.open(QIODevice::WriteOnly));
        texts.write("Hola planta\r\nTurno B\r\nMeta 900\r\n");
        texts.close();
        QStringList hex;
        for (const QJsonObject& e : got)
            hex << e[u"hex"_s].toString();
        QCOMPARE(hex, CliFrames({u"texts"_s, u"--board"_s, m_dir.filePath(u"boards/Alfanumerico.qvb"_s),
                                 u"--texts"_s, texts.fileName()}));

        // A board whose device does not answer turns to an error, with the reason.
        QVERIFY(m_browser.click(u"article[data-board=\"Parado\"] button[data-light=green]"_s));
        // Up to 30 s, since the board must give up on a device that never answers before its
        // health turns to "error".
        QTRY_COMPARE_WITH_TIMEOUT(
            m_browser.js(u"return document.querySelector('article[data-board=\"Parado\"]').dataset.health"_s)
                .toString(),
            u"error"_s, 30000);
        QVERIFY(cardText(u"Parado"_s, u".result"_s).startsWith(u"No enviado"_s));
        // A desktop picture, then one at 800x1100. The window returns to 1280x900 for the next
        // test.
        picture(u"dashboard-1280"_s);
        m_browser.size(800, 1100);
        QTest::qWait(300);
        picture(u"dashboard-tablet-800"_s);
        m_browser.size(1280, 900);
    }

    // A login that may only watch sees the boards; what it tries to send is refused by the broker,
    // the page says so, and nothing reaches the board.
    void aWatcherCannotDrive() {
        login(u"viewer"_s, u"view-pass"_s);
        // Waits until the Contador card has its red button, which means the boards have been
        // drawn.
        QTRY_VERIFY_WITH_TIMEOUT(
            !m_browser.find(u"article[data-board=\"Contador\"] button[data-light=red]"_s).isEmpty(), 20000);
        const qsizetype journal = m_sim.journal().size();
        QVERIFY(m_browser.click(u"article[data-board=\"Contador\"] button[data-light=red]"_s));
        QTRY_VERIFY_WITH_TIMEOUT(
            cardText(u"Contador"_s, u".result"_s).startsWith(u"El broker no deja mandar"_s), 10000);
        // Gives any late frame a second to reach the journal before checking that none arrived.
        QTest::qWait(1000);
        QVERIFY(JournalOf(m_sim, u"Contador"_s, journal).isEmpty());
    }
};

// Needs no GUI: the network manager and processes run on a QCoreApplication.
QTEST_GUILESS_MAIN(TestDashboard)
#include "tst_dashboard.moc"
