/*
 * Creates and owns the virtual boards of a run and forwards their change signals. It also answers
 * search requests that arrive on a shared broadcast socket by passing each datagram to every
 * board. A run is set up either from a JSON config, which adds every board and then binds the
 * broadcast socket, or from the specs WriteDemo returns. WriteDemo writes one sample board file
 * per element kind for those boards to stand for. Every board gets the host's journal, so all of
 * them log into one sequence of entries.
 */
#include "SimHost.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkDatagram>
#include <QUdpSocket>

using namespace Qt::StringLiterals;

SimHost::SimHost(const QString& journalPath, QObject* parent) : QObject(parent), m_journal(journalPath) {}

// The board is started before it is kept. If start fails, the board is deleted, nullptr is
// returned and error holds start's message, so m_boards holds only boards that started.
VirtualBoard* SimHost::addBoard(const SimBoardSpec& spec, QString* error) {
    auto* b = new VirtualBoard(spec, &m_journal, this);
    if (!b->start(error)) {
        delete b;
        return nullptr;
    }
    connect(b, &VirtualBoard::changed, this, &SimHost::changed);
    m_boards << b;
    return b;
}

bool SimHost::addFromConfig(const QByteArray& json, QString* error) {
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &pe);
    if (!doc.isObject()) {
        if (error) *error = pe.errorString();
        return false;
    }
    const QJsonObject root = doc.object();
    // Each board inherits the top-level udpPort, 30718 when absent, unless its own entry sets one.
    const int udpPort = root.value(u"udpPort"_s).toInt(30718);
    for (const QJsonValue& v : root.value(u"boards"_s).toArray()) {
        QJsonObject o = v.toObject();
        if (!o.contains(u"udpPort"_s)) o[u"udpPort"_s] = udpPort;
        // The first board that fails stops the loop; boards added before it stay in m_boards and
        // the broadcast socket is not bound.
        if (!addBoard(SimBoardSpec::fromJson(o), error)) return false;
    }
    return startBroadcast(static_cast<quint16>(udpPort), error);
}

bool SimHost::startBroadcast(quint16 udpPort, QString* error) {
    m_broadcast = new QUdpSocket(this);
    // ShareAddress and ReuseAddressHint let this wildcard socket take the port while the boards
    // bind the same port on their own addresses.
    if (!m_broadcast->bind(QHostAddress::AnyIPv4, udpPort,
                           QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint)) {
        if (error) *error = u"udp 0.0.0.0:%1: %2"_s.arg(udpPort).arg(m_broadcast->errorString());
        return false;
    }
    connect(m_broadcast, &QUdpSocket::readyRead, this, [this] {
        while (m_broadcast->hasPendingDatagrams()) {
            const QNetworkDatagram d = m_broadcast->receiveDatagram();
            // Every board sees every datagram; answerBroadcast ignores all but exact search
            // requests, and each board replies through its own socket.
            for (VirtualBoard* b : m_boards)
                b->answerBroadcast(d.data(), d.senderAddress(), static_cast<quint16>(d.senderPort()));
        }
    });
    return true;
}

namespace {
// One sample board: the file and display name, the type letter for its spec, whether it answers
// time frames, and its element sections.
struct DemoBoard {
    const char* file;
    const char* type;
    bool answersTime;
    QByteArray body; // the element sections
};

bool writeFile(const QString& path, const QByteArray& text, QString* error) {
    QFile f(path);
    // A short write counts as a failure, just like a failed open.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text) != text.size()) {
        if (error) *error = u"%1: %2"_s.arg(path, f.errorString());
        return false;
    }
    return true;
}
} // namespace

QList<SimBoardSpec> SimHost::WriteDemo(const QString& dir, QString* error) {
    const QList<DemoBoard> demo = {
        {"Reloj", "R", true,
         "[VARADEX]\r\nElem=8\r\nElemER=16\r\n[RELOJ]\r\nModoReloj=1\r\nTiempohora=8\r\nTiempofecha="
         "2\r\nTiempotemp=3\r\n"
         "Ajsttemp=-15\r\nAddr=1\r\n"},
        {"Industrial", "T", false,
         "[VARADEX]\r\nElem=2\r\n[NUMENT]\r\nTitTab=Produccion\r\nNumCampos=4\r\nNumRen=2\r\nNumCol="
         "2\r\nNumIniAdr=1\r\n"
         "NumLimites=0\r\n[CAMPOSNUM]\r\nCNom1=Piezas\r\nCDig1=4\r\nCNom2=Scrap\r\nCDig2=3\r\nCNom3="
         "OEE\r\nCDig3=3\r\n"
         "CNom4=Paros\r\nCDig4=2\r\n"},
        {"Alfanumerico", "A", false,
         "[VARADEX]\r\nElem=1\r\n[ALFA]\r\nAlfaIniAdr=1\r\nAnchoLinea=20\r\nNumLineas=3\r\nNumColumnas="
         "1\r\nAnchoCol1=20\r\n"
         "[COLORES]\r\nColor1=0\r\nColor2=1\r\nColor3=2\r\n[FONT]\r\nFont1=7\r\nFont2=7\r\nFont3=7\r\n"},
        {"Contador", "C", false,
         "[VARADEX]\r\nElem=4\r\nElemES=4\r\n[CONT]\r\nMultiDSA=1\r\nAddr=1\r\nSemaf=1\r\nDig=4\r\nValor="
         "127\r\nAnt=365\r\n"
         "HayAnt=1\r\n[SEMAF]\r\nValor=3\r\n"},
        {"MetaActual", "T", false,
         "[VARADEX]\r\nElem=32\r\n[METACT]\r\nMAs=1\r\nNumCampos=2\r\nNumRen=1\r\nNumCol=1\r\nMADig1="
         "4\r\nMADig2=4\r\n"
         "IncMet=1\r\nIncAct=1\r\nAmbar=80\r\nVerde=90\r\nMeta7=60\r\nMeta8=60\r\nCicloI1=06:00:"
         "00\r\nCicloF1=14:00:00\r\n"
         "CicloIt1=1\r\nCicloFt1=1\r\n"},
        {"Cronometro", "R", false,
         "[VARADEX]\r\nElem=16\r\n[CROTMR]\r\nProgreRegre=1\r\nColores=1\r\nGoNeg=0\r\nColor=2\r\n"
         "TimeRegre=30/12/1899 00:30:00\r\nTimeVde=30/12/1899 00:20:00\r\nTimeAma=30/12/1899 00:10:00\r\n"
         "TimeRjo=30/12/1899 00:05:00\r\n"},
        {"LedDisplay", "A", false, "[VARADEX]\r\nElem=0\r\nElemEL=135\r\n[LEDDSPLY]\r\nAddr=1\r\n"},
        {"Multiregion", "R", false,
         "[VARADEX]\r\nElem=8\r\nElemER=64\r\n[RELOJ]\r\nModoReloj=1\r\n[RLJMULTI]\r\nNumero=2\r\nRljIniAdr="
         "1\r\nN1=Planta\r\n"
         "R1=(UTC-06:00) Guadalajara, Ciudad de M\xE9xico, Monterrey\r\nN2=Madrid\r\n"
         "R2=(UTC+01:00) Bruselas, Copenhague, Madrid, Par\xEDs\r\n"},
        {"Digger", "T", false, "[VARADEX]\r\nElem=64\r\n[DIGGER]\r\nDiggFile=digger.txt\r\n"},
        {"Alarmas", "R", false,
         "[VARADEX]\r\nElem=8\r\nElemER=8\r\n[RELOJ]\r\nModoReloj=1\r\nTiempohora=6\r\nTiempofecha=2\r\nAddr="
         "1\r\n"
         "[RLJALRMNW]\r\nNom1=Entrada\r\nAlrm1=30/12/1899 07:00:00\r\nDias1=31\r\nTiempo1=20\r\nMode1=1\r\n"
         "Nom2=Comida\r\nAlrm2=30/12/1899 13:30:00\r\nDias2=31\r\nTiempo2=10\r\nMode2=3\r\n"
         "Nom3=Salida\r\nAlrm3=30/12/1899 17:00:00\r\nDias3=63\r\nTiempo3=30\r\nMode3=5\r\n"},
    };
    QList<SimBoardSpec> specs;
    if (!QDir().mkpath(dir)) {
        if (error) *error = u"cannot create %1"_s.arg(dir);
        return {};
    }
    int n = 2;
    for (const DemoBoard& d : demo) {
        SimBoardSpec s;
        s.name = QString::fromLatin1(d.file);
        s.type = QString::fromLatin1(d.type);
        s.address = QHostAddress(u"127.0.0.%1"_s.arg(n));
        s.mac = u"00204A0000%1"_s.arg(n, 2, 16, QChar(u'0')).toUpper();
        s.answersTime = d.answersTime;
        // Each file gets a [COMM] section with the board's address and port 10001, then a second
        // [VARADEX] section with its file name, display name and MAC.
        const QByteArray text = d.body + "[COMM]\r\nInterfase=1\r\nipa=" + s.address.toString().toLatin1() +
                                "\r\nippuerto=10001\r\n[VARADEX]\r\nNombre=" + d.file +
                                ".qvb\r\nDisplNombre=" + d.file + "\r\nMacAddr=" + s.mac.toLatin1() + "\r\n";
        // Two [VARADEX] headers would be read as one section by most readers but not all: merge.
        QByteArray merged = text;
        // Everything after the last header is cut off and inserted right after the first header;
        // the header is 11 bytes long, hence second + 11. This leaves one [VARADEX] section
        // holding both the element counts and the name lines.
        const qsizetype second = merged.lastIndexOf("[VARADEX]\r\n");
        // second > 0 skips the merge when the only header found is at the very start; every demo
        // body opens with a header, so the one found here is the appended one.
        if (second > 0) {
            const QByteArray extra = merged.mid(second + 11);
            merged.truncate(second);
            merged.replace("[VARADEX]\r\n", "[VARADEX]\r\n" + extra);
        }
        // A failed write returns an empty list, and files written before it stay on disk.
        if (!writeFile(QDir(dir).filePath(s.name + u".qvb"_s), merged, error)) return {};
        specs << s;
        ++n;
    }
    return specs;
}
