// The board file's keys, once: one table, in the order the writer stores them, drives the
// reader (ReadBoardIni), the writer (WriteBoardIni) and the JSON view (BoardConfigToJson).
// A key is a member of the record with its section, file key, kind and default; a list is a
// group of keys stored index by index (CNom1, CDig1, CNom2, ...). The few parts the file
// stores in a shape of their own (the element sets, cycles, alarms, meetings, the goal sets)
// are entries with their own read, write and JSON functions, in their place in the table.
#include "core/QuorvelError.h"
#include "core/config/BoardFile.h"
#include "core/config/BoardJson.h"
#include "core/config/IniFile.h"

#include <QJsonArray>
#include <QVariant>
#include <cmath>
#include <type_traits>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Chooses which IniFile reader and writer a key uses and how its value appears in JSON. Integer,
// Bool and String keys point at int, bool and QString members; the other four kinds all point at
// double members (see fits).
enum class Kind { Integer, Bool, String, Float, Time, Date, DateTime };

// Built once per ReadBoardIni call and passed to every read, so all defaults drawn from the
// current moment share one value.
struct ReadContext {
    // Fallback for the board's name keys when the file holds none.
    QString fileName;
    // The full current date-time; readMeetings uses it as the default time of a meeting.
    DateTimeValue now = 0;
    DateTimeValue nowTime = 0; // the default of a time key: reads back the same once written
    DateTimeValue nowDate = 0; // the default of a date key
};

using When = bool (*)(const BoardConfig&);
using Count = int (*)(const BoardConfig&);
using Ref = void* (*)(BoardConfig&, int index);
using DefaultAt = QVariant (*)(int index);

// Describes one single member, one element of an indexed member, or one field of a record array,
// without naming its type. ref yields an untyped pointer, and kind tells readKey, writeKey and
// jsonOf which type to cast it back to. The builders one, list and member therefore assert that
// kind fits the member's type.
struct Key {
    const char* key = nullptr;  // file key; a list's keys end in the index
    const char* name = nullptr; // the member's name in the JSON view; nullptr: shown by another key
    Kind kind = Kind::Integer;
    // Returns the member's address for a given index; for single members the index is ignored.
    Ref ref = nullptr;
    QVariant def;              // the default; for a time or date key an empty one means "now"
    // When set, it takes precedence over def in defaultOf.
    DefaultAt defAt = nullptr; // a default that depends on the index
    // Zero means no bound. Only the Integer branch of readKey applies it, and only on read.
    int bound = 0;             // a count: read values above it are cut to it
    bool flatList = false;     // a list member of the record itself (the JSON view shows its array)
    int low = 0, high = 0;     // that array's index range
    bool dropUnused = false;   // deleted from the file when its group's dropWhen holds
    void (*afterRead)(BoardConfig&, int index) = nullptr; // checks or derives from what was read
};

// A part with hand-written read, write and JSON functions. Any of the three may be null, and each
// loop then skips that step for the row.
struct Custom {
    void (*read)(BoardConfig&, const IniFile&, const ReadContext&) = nullptr;
    void (*write)(const BoardConfig&, IniFile&, const QString& fileName) = nullptr;
    void (*json)(const BoardConfig&, QJsonObject&) = nullptr;
};

// One row of the table. It is either a custom part, or a set of keys under one section, read as
// single keys when count is null and as indexed keys first..count(c) otherwise. Several rows may
// share a section. Rows run in table order, so a row's when and count may test members read by
// earlier rows.
struct Group {
    const char* section = nullptr;
    std::vector<Key> keys;
    When when = nullptr;   // stored for these boards only (evaluated on what was read before)
    Count count = nullptr; // a list: indexes first..count(c)
    // Every row in the table keeps the default of 1.
    int first = 1;
    const char* nested = nullptr; // a list of records: the JSON view's name for their array
    // The record array's full index range: the JSON view shows all of it whatever count says, and
    // the write loop caps a nested row's count at nestedHigh.
    int nestedLow = 0, nestedHigh = 0;
    Custom custom;
    When dropWhen = nullptr; // the board stores the other form: its dropUnused keys go
};

// Maps each kind to the C++ type its member must have; Float, Time, Date and DateTime fall to the
// default case and require double.
template <typename T> constexpr bool fits(Kind k) {
    switch (k) {
    case Kind::Integer:
        return std::is_same_v<T, int>;
    case Kind::Bool:
        return std::is_same_v<T, bool>;
    case Kind::String:
        return std::is_same_v<T, QString>;
    default:
        return std::is_same_v<T, double>;
    }
}

// Address of a plain member; the index argument exists only to match the Ref signature.
template <auto M> void* at(BoardConfig& c, int) {
    return &(c.*M);
}
// Address of element i of an indexed member; i must lie within that array's own index range.
template <auto M> void* atIndex(BoardConfig& c, int i) {
    return &(c.*M)[i];
}
// Address of field M in element i of the record array A.
template <auto A, auto M> void* atNested(BoardConfig& c, int i) {
    return &((c.*A)[i].*M);
}

// Builds a key for a single member. The static_assert limits member types to the four that the
// read and write switches cast to. The Q_ASSERT, which Qt checks only in debug builds, catches a
// mismatched kind, for example a Time kind on an int member.
template <auto M> Key one(const char* key, const char* name, Kind kind, QVariant def = {}, int bound = 0) {
    using T = std::remove_cvref_t<decltype(std::declval<BoardConfig&>().*M)>;
    static_assert(std::is_same_v<T, int> || std::is_same_v<T, bool> || std::is_same_v<T, QString> ||
                  std::is_same_v<T, double>);
    Q_ASSERT(fits<T>(kind));
    Key k;
    k.key = key;
    k.name = name;
    k.kind = kind;
    k.ref = &at<M>;
    k.def = std::move(def);
    k.bound = bound;
    return k;
}

// Builds a key for the elements of an indexed member. The element type is taken from the array's
// subscript, and low and high are copied from the array type so that the JSON view can show the
// whole array regardless of the current count.
template <auto M>
Key list(const char* key, const char* name, Kind kind, QVariant def, DefaultAt defAt = nullptr) {
    using A = std::remove_cvref_t<decltype(std::declval<BoardConfig&>().*M)>;
    using T = std::remove_cvref_t<decltype(std::declval<A&>()[0])>;
    Q_ASSERT(fits<T>(kind));
    Key k;
    k.key = key;
    k.name = name;
    k.kind = kind;
    k.ref = &atIndex<M>;
    k.def = std::move(def);
    k.defAt = defAt;
    k.flatList = true;
    k.low = A::low;
    k.high = A::high;
    return k;
}

// Builds a key for one field of every record in a record array. flatList stays false, so the JSON
// view shows the field only inside the row's nested array.
template <auto A, auto M>
Key member(const char* key, const char* name, Kind kind, QVariant def, DefaultAt defAt = nullptr) {
    using R = std::remove_cvref_t<decltype(std::declval<BoardConfig&>().*A)>;
    using T = std::remove_cvref_t<decltype(std::declval<R&>()[1].*M)>;
    Q_ASSERT(fits<T>(kind));
    Key k;
    k.key = key;
    k.name = name;
    k.kind = kind;
    k.ref = &atNested<A, M>;
    k.def = std::move(def);
    k.defAt = defAt;
    return k;
}

// Returns a copy of the key with a hook that readKey runs right after storing each value read for
// it.
Key checked(Key k, void (*afterRead)(BoardConfig&, int)) {
    k.afterRead = afterRead;
    return k;
}

// Returns a copy marked for deletion from the file when the row's when fails and its dropWhen
// holds on write.
Key dropped(Key k) {
    k.dropUnused = true;
    return k;
}

// Uses the member's own name as its JSON name; __VA_OPT__ drops the comma when neither a default
// nor a bound is given.
#define ONE(member, key, kind, ...)                                                                          \
    one<&BoardConfig::member>(key, #member, Kind::kind __VA_OPT__(, ) __VA_ARGS__)
// Like ONE but with no JSON name, for a second file key that stores a member which another key
// already shows (RljAddr here).
#define SAME(member, key, kind, ...)                                                                         \
    one<&BoardConfig::member>(key, nullptr, Kind::kind __VA_OPT__(, ) __VA_ARGS__)
// Unlike ONE, a default argument is required, though it may be {} when a defAt lambda follows.
#define LIST(member, key, kind, ...) list<&BoardConfig::member>(key, #member, Kind::kind, __VA_ARGS__)

// True when BoardConfig::has reports element E for this board.
template <uint8_t E> bool has(const BoardConfig& c) {
    return c.has(E);
}
bool always(const BoardConfig&) {
    return true;
}
// Interfase 0 counts as serial and 1 or 2 as network. Any other value is neither, so neither COMM
// list row is read or written and neither dropWhen fires.
bool serial(const BoardConfig& c) {
    return c.Interfase == 0;
}
bool network(const BoardConfig& c) {
    return c.Interfase == 1 || c.Interfase == 2;
}

QString num(int i) {
    return QString::number(i);
}
// Appends the decimal index to a list key, for example CNom with index 3 gives CNom3; single keys
// are used as written.
QString keyAt(const char* key, int index, bool indexed) {
    return indexed ? QLatin1StringView(key) + num(index) : QString::fromLatin1(key);
}

QJsonValue dateTimeJson(DateTimeValue v) {
    return DateTimeText::toQDateTime(v).toString(u"yyyy-MM-ddTHH:mm:ss"_s);
}
// Formats a time the same way as the JSON view: 1.0 is kept whole, and any other value is cut to
// its time of day.
QJsonValue timeJson(DateTimeValue v) {
    return DateTimeText::formatTime(v == 1.0 ? v : DateTimeText::timeFraction(v));
}

// ---- One key --------------------------------------------------------------------------------

QVariant defaultOf(const Key& k, int index, const ReadContext& ctx) {
    // Order of precedence: the index-dependent default, then the fixed default, then for time and
    // date keys the current time or date from the context, then 0. For example, Color at index 3
    // takes its defAt and gets 1 because 3 % 2 is odd, and index 4 gets 2.
    if (k.defAt) return k.defAt(index);
    if (k.def.isValid()) return k.def;
    if (k.kind == Kind::Time) return ctx.nowTime;
    if (k.kind == Kind::Date) return ctx.nowDate;
    return QVariant(0);
}

// Reads one key into the member that ref points at, using defaultOf when the file lacks the key.
// The switch on kind picks both the IniFile reader and the pointer cast, so kind must match the
// member's type.
void readKey(BoardConfig& c, const IniFile& ini, const QString& s, const Key& k, int index, bool indexed,
             const ReadContext& ctx) {
    const QString key = keyAt(k.key, index, indexed);
    const QVariant def = defaultOf(k, index, ctx);
    void* p = k.ref(c, index);
    switch (k.kind) {
    case Kind::Integer: {
        int v = ini.readInteger(s, key, def.toInt());
        // Only values above a positive bound are cut. For example, NumLineas read as a number
        // above kMaxLineas becomes kMaxLineas, while negative values pass through unchanged.
        if (k.bound > 0 && v > k.bound) v = k.bound;
        *static_cast<int*>(p) = v;
        break;
    }
    case Kind::Bool:
        *static_cast<bool*>(p) = ini.readBool(s, key, def.toBool());
        break;
    case Kind::String:
        *static_cast<QString*>(p) = ini.readString(s, key, def.toString());
        break;
    case Kind::Float:
        *static_cast<double*>(p) = ini.readFloat(s, key, def.toDouble());
        break;
    case Kind::Time:
        *static_cast<double*>(p) = ini.readTime(s, key, def.toDouble());
        break;
    case Kind::Date:
        *static_cast<double*>(p) = ini.readDate(s, key, def.toDouble());
        break;
    case Kind::DateTime:
        *static_cast<double*>(p) = ini.readDateTime(s, key, def.toDouble());
        break;
    }
    // Runs after the member is stored, so the hook sees the new value; for CDig the hook derives
    // MaxVal and may throw.
    if (k.afterRead) k.afterRead(c, index);
}

// Mirrors readKey for output; neither bound nor hook applies here, so the record's values are
// written as they stand.
void writeKey(const BoardConfig& c, IniFile& ini, const QString& s, const Key& k, int index, bool indexed) {
    const QString key = keyAt(k.key, index, indexed);
    // Ref takes a non-const record; the pointer is only read through here.
    const void* p = k.ref(const_cast<BoardConfig&>(c), index);
    switch (k.kind) {
    case Kind::Integer:
        ini.writeInteger(s, key, *static_cast<const int*>(p));
        break;
    case Kind::Bool:
        ini.writeBool(s, key, *static_cast<const bool*>(p));
        break;
    case Kind::String:
        ini.writeString(s, key, *static_cast<const QString*>(p));
        break;
    case Kind::Float:
        ini.writeFloat(s, key, *static_cast<const double*>(p));
        break;
    case Kind::Time:
        ini.writeTime(s, key, *static_cast<const double*>(p));
        break;
    case Kind::Date:
        ini.writeDate(s, key, *static_cast<const double*>(p));
        break;
    case Kind::DateTime:
        ini.writeDateTime(s, key, *static_cast<const double*>(p));
        break;
    }
}

// Date and DateTime keys share one format, so the JSON value of a date key carries a time part
// too.
QJsonValue jsonOf(const BoardConfig& c, const Key& k, int index) {
    const void* p = k.ref(const_cast<BoardConfig&>(c), index);
    switch (k.kind) {
    case Kind::Integer:
        return *static_cast<const int*>(p);
    case Kind::Bool:
        return *static_cast<const bool*>(p);
    case Kind::String:
        return *static_cast<const QString*>(p);
    case Kind::Float:
        return *static_cast<const double*>(p);
    case Kind::Time:
        return timeJson(*static_cast<const double*>(p));
    case Kind::Date:
    case Kind::DateTime:
        return dateTimeJson(*static_cast<const double*>(p));
    }
    return {};
}

// ---- The parts with a shape of their own ----------------------------------------------------

void readIdentity(BoardConfig& c, const IniFile& ini, const ReadContext& ctx) {
    const QString s = u"VARADEX"_s;
    // Elem keeps the low eight bits of the stored integer and ElemES the low five, while ElemEL
    // goes through DecodeElemEL.
    c.Elem = static_cast<uint8_t>(ini.readInteger(s, u"Elem"_s, 0) & 0xFF);
    c.ElemES = static_cast<uint8_t>(ini.readInteger(s, u"ElemES"_s, 0) & 0x1F);
    c.ElemEL = DecodeElemEL(ini.readInteger(s, u"ElemEL"_s, 0));
    // The stored name is reduced by PlainFileName. A missing key or a result that comes out empty
    // falls back to the current file name.
    const QString nombre = PlainFileName(ini.readString(s, u"Nombre"_s, ctx.fileName));
    c.Nombre = nombre.isEmpty() ? ctx.fileName : nombre;
    c.DisplNombre = ini.readString(s, u"DisplNombre"_s, ctx.fileName);
}
// Nombre is written from the name of the file being saved to, not from the record, so the stored
// name follows the file.
void writeIdentity(const BoardConfig& c, IniFile& ini, const QString& fileName) {
    const QString s = u"VARADEX"_s;
    ini.writeInteger(s, u"Elem"_s, c.Elem);
    ini.writeInteger(s, u"ElemES"_s, c.ElemES & 0x1F);
    ini.writeInteger(s, u"ElemEL"_s, EncodeElemEL(c.ElemEL));
    ini.writeString(s, u"Nombre"_s, fileName);
    ini.writeString(s, u"DisplNombre"_s, c.DisplNombre);
}
// Also shows RljAlfa, which no key in the table shows, and ElemER, whose custom row has no JSON
// function.
void identityJson(const BoardConfig& c, QJsonObject& o) {
    o[u"Elem"_s] = c.Elem;
    o[u"ElemES"_s] = c.ElemES;
    o[u"ElemER"_s] = c.ElemER;
    o[u"ElemEL"_s] = c.ElemEL;
    o[u"Nombre"_s] = c.Nombre;
    o[u"DisplNombre"_s] = c.DisplNombre;
    o[u"RljAlfa"_s] = c.RljAlfa;
}

// Decoded only for clock boards, since its row's when is has<elReloj>; other boards keep whatever
// ElemER the record held. DecodeElemER also receives RljAlfa.
void readClockElements(BoardConfig& c, const IniFile& ini, const ReadContext&) {
    c.ElemER = DecodeElemER(ini.readInteger(u"VARADEX"_s, u"ElemER"_s, 0), c.RljAlfa);
}
void writeClockElements(const BoardConfig& c, IniFile& ini, const QString&) {
    ini.writeInteger(u"VARADEX"_s, u"ElemER"_s, EncodeElemER(c.ElemER));
}

// A serial board has the network settings' fixed values, a network board the serial ones'.
void readOtherInterface(BoardConfig& c, const IniFile&, const ReadContext&) {
    // Runs after both COMM list rows, so Interfase is already known and only the row for the other
    // interface was skipped. An Interfase outside 0..2 changes nothing.
    if (c.Interfase == 0) {
        c.ipa = u"0.0.0.0"_s;
        c.ippuerto = 10001;
        c.iptout = 1000;
    } else if (c.Interfase == 1 || c.Interfase == 2) {
        c.puerto = 0;
        c.bps = 2;
        c.grupo = 0;
    }
}

// A cycle is read only when both its start and end keys exist; otherwise it is reset to zero
// bounds with both flags set, so a half-written cycle counts as absent. Key names join kind,
// prefix and number; for example, prefix 2 and cycle 3 give CicloI23.
void readCycles(const IniFile& ini, const QString& prefix, IdxArray<Cycle, 1, kMaxCiclos>& ciclos) {
    const QString s = u"METACT"_s;
    for (int j = 1; j <= kMaxCiclos; ++j) {
        const QString ki = "CicloI"_L1 + prefix + num(j), kf = "CicloF"_L1 + prefix + num(j);
        Cycle& y = ciclos[j];
        if (ini.valueExists(s, ki) && ini.valueExists(s, kf)) {
            y.CicloI = ini.readTime(s, ki, 0);
            y.CicloF = ini.readTime(s, kf, 1);
            y.CicloIt = ini.readBool(s, "CicloIt"_L1 + prefix + num(j), true);
            y.CicloFt = ini.readBool(s, "CicloFt"_L1 + prefix + num(j), true);
        } else {
            y = Cycle{0, 0, true, true};
        }
    }
}
// Every possible cycle key for this prefix is deleted first, so a cycle emptied since the last
// save leaves nothing behind. Then only the cycles that Cycle::isEmpty does not report as empty
// are written.
void writeCycles(IniFile& ini, const QString& prefix, const IdxArray<Cycle, 1, kMaxCiclos>& ciclos) {
    const QString s = u"METACT"_s;
    for (int j = 1; j <= kMaxCiclos; ++j)
        for (const char* k : {"CicloI", "CicloF", "CicloIt", "CicloFt"})
            ini.deleteKey(s, QLatin1StringView(k) + prefix + num(j));
    for (int j = 1; j <= kMaxCiclos; ++j) {
        const Cycle& y = ciclos[j];
        if (y.isEmpty()) continue;
        ini.writeTime(s, "CicloI"_L1 + prefix + num(j), y.CicloI);
        ini.writeTime(s, "CicloF"_L1 + prefix + num(j), y.CicloF);
        ini.writeBool(s, "CicloIt"_L1 + prefix + num(j), y.CicloIt);
        ini.writeBool(s, "CicloFt"_L1 + prefix + num(j), y.CicloFt);
    }
}
// Walks the array type's declared low..high range, so position 0 of the JSON array holds element
// low.
template <typename A, typename F> QJsonArray jsonArray(const A& a, F f) {
    QJsonArray out;
    for (int i = A::low; i <= A::high; ++i)
        out.append(f(a[i]));
    return out;
}
// For the hourly goals, which are indexed 0..23.
QJsonArray intArray(const IdxArray<int, 0, 23>& a) {
    return jsonArray(a, [](int v) { return QJsonValue(v); });
}
QJsonObject cycleJson(const Cycle& y) {
    return {{u"CicloI"_s, timeJson(y.CicloI)},
            {u"CicloF"_s, timeJson(y.CicloF)},
            {u"CicloIt"_s, y.CicloIt},
            {u"CicloFt"_s, y.CicloFt}};
}

// The hourly goals and the cycles: one set, or MAs sets numbered 1..MAs.
void readGoalSets(BoardConfig& c, const IniFile& ini, const ReadContext&) {
    const QString s = u"METACT"_s;
    // MAs comes from the METACT row read just before this one. MAs of 1 uses the unnumbered keys
    // Meta0..Meta23 and the plain cycle keys. A larger MAs uses per-set keys, for example Meta25
    // for set 2, hour 5. An MAs below 1 reads nothing.
    if (c.MAs == 1) {
        for (int h = 0; h <= 23; ++h)
            c.Meta[h] = ini.readInteger(s, "Meta"_L1 + num(h), 0);
        readCycles(ini, {}, c.Ciclo);
    } else if (c.MAs > 1) {
        // MAs is cut to kMaxMetaSets by its key's bound when read, so n stays within MetaSet here.
        for (int n = 1; n <= c.MAs; ++n) {
            GoalActualSet& m = c.MetaSet[n];
            m.MetaDinam = ini.readInteger(s, "MetaDinam"_L1 + num(n), 1);
            m.MetaMode = ini.readInteger(s, "MetaMode"_L1 + num(n), 0);
            m.IncAct = ini.readInteger(s, "IncAct"_L1 + num(n), 1);
            m.PorSenal = ini.readBool(s, "PorSenal"_L1 + num(n), false);
            m.Ambar = ini.readInteger(s, "Ambar"_L1 + num(n), 80);
            m.Verde = ini.readInteger(s, "Verde"_L1 + num(n), 90);
            for (int h = 0; h <= 23; ++h)
                m.Meta[h] = ini.readInteger(s, "Meta"_L1 + num(n) + num(h), 0);
            readCycles(ini, num(n), m.Ciclo);
        }
    }
}
// qMin caps the loop when the record's MAs was raised above kMaxMetaSets after reading.
void writeGoalSets(const BoardConfig& c, IniFile& ini, const QString&) {
    const QString s = u"METACT"_s;
    if (c.MAs == 1) {
        for (int h = 0; h <= 23; ++h)
            ini.writeInteger(s, "Meta"_L1 + num(h), c.Meta[h]);
        writeCycles(ini, {}, c.Ciclo);
    } else if (c.MAs > 1) {
        for (int n = 1; n <= qMin(c.MAs, kMaxMetaSets); ++n) {
            const GoalActualSet& m = c.MetaSet[n];
            ini.writeInteger(s, "MetaDinam"_L1 + num(n), m.MetaDinam);
            ini.writeInteger(s, "MetaMode"_L1 + num(n), m.MetaMode);
            ini.writeInteger(s, "IncAct"_L1 + num(n), m.IncAct);
            ini.writeBool(s, "PorSenal"_L1 + num(n), m.PorSenal);
            ini.writeInteger(s, "Ambar"_L1 + num(n), m.Ambar);
            ini.writeInteger(s, "Verde"_L1 + num(n), m.Verde);
            for (int h = 0; h <= 23; ++h)
                ini.writeInteger(s, "Meta"_L1 + num(n) + num(h), m.Meta[h]);
            writeCycles(ini, num(n), m.Ciclo);
        }
    }
}
// Shows the single set and every goal set in full, whatever MAs is.
void goalSetsJson(const BoardConfig& c, QJsonObject& o) {
    o[u"Meta"_s] = intArray(c.Meta);
    o[u"Ciclo"_s] = jsonArray(c.Ciclo, cycleJson);
    o[u"MetaSet"_s] = jsonArray(c.MetaSet, [](const GoalActualSet& m) {
        return QJsonObject{{u"MetaDinam"_s, m.MetaDinam}, {u"MetaMode"_s, m.MetaMode},
                           {u"IncAct"_s, m.IncAct},       {u"PorSenal"_s, m.PorSenal},
                           {u"Ambar"_s, m.Ambar},         {u"Verde"_s, m.Verde},
                           {u"Meta"_s, intArray(m.Meta)}, {u"Ciclo"_s, jsonArray(m.Ciclo, cycleJson)}};
    });
}

void readMeetings(BoardConfig& c, const IniFile& ini, const ReadContext& ctx) {
    // Reads nothing unless the ER flags include meetings. Numero defaults to 4 and is cut to
    // kMaxReuniones; meetings past that number are not touched.
    if (!(c.ElemER & erReuniones)) return;
    const QString rs = u"RLJREU"_s;
    const int n = qMin(ini.readInteger(rs, u"Numero"_s, 4), kMaxReuniones);
    for (int r = 1; r <= n; ++r) {
        Meeting& reu = c.Reunion[r];
        reu.Nom = ini.readString(rs, "Nom"_L1 + num(r), "Reunion "_L1 + num(r));
        // A missing meeting time defaults to the moment passed to ReadBoardIni.
        reu.Hora = ini.readDateTime(rs, "Hora"_L1 + num(r), ctx.now);
        // Topic keys carry the meeting number as an R prefix; for example, meeting 2, topic 3
        // gives R2TemaNom3.
        const QString p = "R"_L1 + num(r);
        for (int k = 1; k <= kMaxTemas; ++k) {
            reu.Temas[k].TemaNom = ini.readString(rs, p + "TemaNom"_L1 + num(k), "Tema "_L1 + num(k));
            reu.Temas[k].TemaDur = ini.readInteger(rs, p + "TemaDur"_L1 + num(k), 0);
        }
    }
    // Set to the maximum however many meetings were read, which matches the Numero that
    // writeMeetings stores.
    c.ReuNumero = kMaxReuniones;
}
void writeMeetings(const BoardConfig& c, IniFile& ini, const QString&) {
    if (!(c.ElemER & erReuniones)) return;
    const QString rs = u"RLJREU"_s;
    // The section is erased and rewritten in full: Numero is always kMaxReuniones, and every
    // meeting slot is stored whether empty or not.
    ini.eraseSection(rs);
    ini.writeInteger(rs, u"Numero"_s, kMaxReuniones);
    for (int r = 1; r <= kMaxReuniones; ++r) {
        const Meeting& reu = c.Reunion[r];
        ini.writeString(rs, "Nom"_L1 + num(r), reu.Nom);
        ini.writeDateTime(rs, "Hora"_L1 + num(r), reu.Hora);
        const QString p = "R"_L1 + num(r);
        for (int k = 1; k <= kMaxTemas; ++k) {
            ini.writeString(rs, p + "TemaNom"_L1 + num(k), reu.Temas[k].TemaNom);
            ini.writeInteger(rs, p + "TemaDur"_L1 + num(k), reu.Temas[k].TemaDur);
        }
    }
}
void meetingsJson(const BoardConfig& c, QJsonObject& o) {
    o[u"ReuNumero"_s] = c.ReuNumero;
    o[u"Reunion"_s] = jsonArray(c.Reunion, [](const Meeting& r) {
        return QJsonObject{{u"Nom"_s, r.Nom},
                           {u"Hora"_s, dateTimeJson(r.Hora)},
                           {u"Temas"_s, jsonArray(r.Temas, [](const MeetingTopics& t) {
                                return QJsonObject{{u"TemaNom"_s, t.TemaNom}, {u"TemaDur"_s, t.TemaDur}};
                            })}};
    });
}

// The alarms: the old section ([RLJALRM], one time and output for all) or the new one
// ([RLJALRMNW], each alarm its own). Only the alarms that are set are stored.
void readAlarmList(BoardConfig& c, const IniFile& ini, const QString& s, bool newStyle) {
    // Reads every slot up to kMaxAlarmas, filling missing keys with defaults. Per-alarm Tiempo and
    // Mode exist only in the new style; old-style reads leave those fields as they were.
    for (int i = 1; i <= kMaxAlarmas; ++i) {
        Alarm& a = c.Alarma[i];
        a.Nom = ini.readString(s, "Nom"_L1 + num(i), "Alrm"_L1 + num(i));
        a.Alrm = ini.readDateTime(s, "Alrm"_L1 + num(i), 0);
        a.Dias = static_cast<uint8_t>(ini.readInteger(s, "Dias"_L1 + num(i), 0));
        if (newStyle) {
            a.Tiempo = ini.readInteger(s, "Tiempo"_L1 + num(i), 8);
            a.Mode = ini.readInteger(s, "Mode"_L1 + num(i), 1);
        }
    }
}
// Both sections may be read. When both ER flags are set, the new section's Mode replaces the old
// one's, and its alarms overwrite the old list slot by slot.
void readAlarms(BoardConfig& c, const IniFile& ini, const ReadContext&) {
    if (c.ElemER & erAlarmas) {
        const QString as = u"RLJALRM"_s;
        c.Tiempo = ini.readInteger(as, u"Tiempo"_s, 8);
        c.Mode = ini.readInteger(as, u"Mode"_s, 1);
        readAlarmList(c, ini, as, false);
    }
    if (c.ElemER & erAlarmasNw) {
        const QString as = u"RLJALRMNW"_s;
        c.Mode = ini.readInteger(as, u"Mode"_s, 1);
        readAlarmList(c, ini, as, true);
    }
}
void writeAlarmList(const BoardConfig& c, IniFile& ini, const QString& s, bool newStyle) {
    for (int i = 1; i <= kMaxAlarmas; ++i) {
        const Alarm& a = c.Alarma[i];
        // Only alarms that Alarm::isEmpty does not report as empty are stored, each under its own
        // slot number, so numbering can have gaps; readAlarmList fills a gap with defaults.
        if (a.isEmpty()) continue;
        ini.writeString(s, "Nom"_L1 + num(i), a.Nom);
        ini.writeDateTime(s, "Alrm"_L1 + num(i), a.Alrm);
        ini.writeInteger(s, "Dias"_L1 + num(i), a.Dias);
        if (newStyle) {
            ini.writeInteger(s, "Tiempo"_L1 + num(i), a.Tiempo);
            ini.writeInteger(s, "Mode"_L1 + num(i), a.Mode);
        }
    }
}
void writeAlarms(const BoardConfig& c, IniFile& ini, const QString&) {
    if (c.ElemER & erAlarmas) {
        const QString as = u"RLJALRM"_s;
        // Each section is erased before writing, so alarms removed from the record disappear from
        // the file. With both flags set, both sections receive the same list.
        ini.eraseSection(as);
        ini.writeInteger(as, u"Tiempo"_s, c.Tiempo);
        ini.writeInteger(as, u"Mode"_s, c.Mode);
        writeAlarmList(c, ini, as, false);
    }
    if (c.ElemER & erAlarmasNw) {
        const QString as = u"RLJALRMNW"_s;
        ini.eraseSection(as);
        // The section-level output is kept so that it survives a save.
        ini.writeInteger(as, u"Mode"_s, c.Mode);
        writeAlarmList(c, ini, as, true);
    }
}
void alarmsJson(const BoardConfig& c, QJsonObject& o) {
    o[u"Tiempo"_s] = c.Tiempo;
    o[u"Mode"_s] = c.Mode;
    o[u"Alarma"_s] = jsonArray(c.Alarma, [](const Alarm& a) {
        return QJsonObject{{u"Nom"_s, a.Nom},
                           {u"Alrm"_s, dateTimeJson(a.Alrm)},
                           {u"Dias"_s, a.Dias},
                           {u"Tiempo"_s, a.Tiempo},
                           {u"Mode"_s, a.Mode}};
    });
}

// ---- The table ------------------------------------------------------------------------------

const QString kDefaultZona = u"(UTC-06:00) Guadalajara, Ciudad de México, Monterrey"_s;

// The digits of a field give its largest value, unless the limits (read before) set one of
// their own. Digits that are no number stop the reading there.
void fieldDigits(BoardConfig& c, int i) {
    // parseInteger yields an empty optional for text that is not a number, and the thrown
    // QuorvelError aborts ReadBoardIni at this field.
    const auto dig = IniFile::parseInteger(c.CDig[i]);
    if (!dig) throw QuorvelError(u"'%1' is not a valid integer value"_s.arg(c.CDig[i]));
    // d digits give 10^d − 1, so 4 gives 9999, while zero or negative digits give 0. With limits
    // on, MaxVal keeps the value read from NUMLIM.
    if (c.NumLimites == 0) c.MaxVal[i] = *dig > 0 ? std::pow(10.0, *dig) - 1 : 0;
}

// first stays 1, and nested and dropWhen stay empty; callers set them on the returned value where
// needed.
Group group(const char* section, std::vector<Key> keys, When when, Count count = nullptr) {
    Group g;
    g.section = section;
    g.keys = std::move(keys);
    g.when = when;
    g.count = count;
    return g;
}

// A row with no section and no keys; the loops reach it only through its Custom functions.
Group custom(When when, Custom c) {
    Group g;
    g.when = when;
    g.custom = c;
    return g;
}

// Built once on first use as a function-local static, whose initialization C++ makes thread-safe,
// and then shared by the reader, the writer and the JSON view. Row order matters: a row whose when
// or count tests a member must follow the row that reads that member. For example, NUMLIM follows
// NUMENT for NumLimites and NumCampos, and the goal sets follow MAs.
const std::vector<Group>& table() {
    static const std::vector<Group> groups = [] {
        std::vector<Group> t;
        // Comes first because every later has<> test reads the element bits it sets.
        t.push_back(custom(always, {readIdentity, writeIdentity, identityJson}));
        t.push_back(group("VARADEX", {ONE(MacAddr, "MacAddr", String, QString())}, always));

        t.push_back(
            group("ALFA",
                  {ONE(AlfaIniAdr, "AlfaIniAdr", Integer, 1), ONE(AnchoLinea, "AnchoLinea", Integer, 20),
                   ONE(NumLineas, "NumLineas", Integer, 8, kMaxLineas),
                   ONE(NumColumnas, "NumColumnas", Integer, 3, kMaxColumnas)},
                  has<elAlfa>));
        // Column widths default by position to 20, 5 and 15, then 1 for every later column. The
        // count is always kMaxColumnas, not NumColumnas.
        t.push_back(group("ALFA",
                          {LIST(AnchoCol, "AnchoCol", Integer, {},
                                [](int j) {
                                    return QVariant(j == 1 ? 20 : j == 2 ? 5 : j == 3 ? 15 : 1);
                                })},
                          has<elAlfa>, [](const BoardConfig&) { return kMaxColumnas; }));
        // Odd lines default to color 1 and even lines to color 2, for all kMaxLineas lines.
        t.push_back(group("COLORES",
                          {LIST(Color, "Color", Integer, {}, [](int k) { return QVariant(k % 2 ? 1 : 2); })},
                          has<elAlfa>, [](const BoardConfig&) { return kMaxLineas; }));
        // Only the first line defaults to font 16; every other line defaults to 0.
        t.push_back(group("FONT",
                          {LIST(Font, "Font", Integer, {}, [](int k) { return QVariant(k == 1 ? 16 : 0); })},
                          has<elAlfa>, [](const BoardConfig&) { return kMaxLineas; }));

        t.push_back(group(
            "NUMENT",
            {ONE(TitTab, "TitTab", String, u"Titulo"_s), ONE(NumUsrFile, "NumUsrFile", String, QString()),
             ONE(NumAutoRead, "NumAutoRead", Integer, 0), ONE(NumTmrAutoRd, "NumTmrAutoRd", Integer, 300000),
             ONE(NumHoraIni, "NumHoraIni", Time), ONE(NumFechaIni, "NumFechaIni", Date),
             ONE(NumCampos, "NumCampos", Integer, 2, kMaxCampos),
             ONE(NumRen, "NumRen", Integer, 2, kMaxCampos), ONE(NumCol, "NumCol", Integer, 1, kMaxCampos),
             ONE(NomUsar, "NomUsar", Integer, 0), ONE(NumIniAdr, "NumIniAdr", Integer, 1),
             ONE(NumLimites, "NumLimites", Integer, 0)},
            has<elNum>));
        // Placed before CAMPOSNUM so that fieldDigits sees NumLimites and leaves the MaxVal read
        // here in place.
        t.push_back(group(
            "NUMLIM",
            {LIST(LimA, "LimA", String, QString()), LIST(LimB, "LimB", String, QString()),
             LIST(ModoDisp, "ModoDisp", String, u"Aparece"_s), LIST(LimTipo, "LimTipo", Integer, 0),
             LIST(LimSR, "LimSR", Float, 0.0), LIST(LimSA, "LimSA", Float, 0.0),
             LIST(LimIA, "LimIA", Float, 0.0), LIST(LimIR, "LimIR", Float, 0.0),
             LIST(MaxVal, "MaxVal", Float, 99.0), LIST(Decim, "Decim", Integer, 0)},
            [](const BoardConfig& c) { return c.has(elNum) && c.NumLimites != 0; },
            [](const BoardConfig& c) { return c.NumCampos; }));
        // Each field's CDig is checked by fieldDigits right after it is read, which can stop the
        // whole read on a bad value.
        t.push_back(
            group("CAMPOSNUM",
                  {LIST(CNom, "CNom", String, {}, [](int i) { return QVariant("Campo "_L1 + num(i)); }),
                   checked(LIST(CDig, "CDig", String, u"4"_s), fieldDigits)},
                  has<elNum>, [](const BoardConfig& c) { return c.NumCampos; }));
        // A second row for the same section, stored only when there is at least one field.
        t.push_back(group(
            "CAMPOSNUM",
            {ONE(NumTitMaxWidth, "NumTitMaxWidth", Integer, 15), ONE(NumMaxWidth, "NumMaxWidth", Integer, 4)},
            [](const BoardConfig& c) { return c.has(elNum) && c.NumCampos > 0; }));
        t.push_back(
            group("NOMREN",
                  {LIST(NomRen, "NomRen", String, {}, [](int i) { return QVariant("NomR"_L1 + num(i)); })},
                  has<elNum>, [](const BoardConfig& c) { return c.NumRen; }));
        t.push_back(
            group("NOMCOL",
                  {LIST(NomCol, "NomCol", String, {}, [](int i) { return QVariant("NomC"_L1 + num(i)); })},
                  has<elNum>, [](const BoardConfig& c) { return c.NumCol; }));

        // NumCampos, NumRen and NumCol also appear in NUMENT, but here they live in METACT and
        // fill the MA members, so the two elements keep separate values. RljAddr is stored here
        // and again by the RELOJ and RLJMULTI rows through SAME; on read, the last of those rows
        // that applies sets it.
        t.push_back(group(
            "METACT",
            {ONE(MAs, "MAs", Integer, 1, kMaxMetaSets), ONE(MAUsrFile, "MAUsrFile", String, QString()),
             ONE(MAAutoRead, "MAAutoRead", Integer, 0), ONE(MATmrAutoRd, "MATmrAutoRd", Integer, 300000),
             ONE(MAHoraIni, "MAHoraIni", Time), ONE(MAFechaIni, "MAFechaIni", Date),
             ONE(ActPorSenal, "ActPorSenal", Bool, false), ONE(IncMet, "IncMet", Integer, 0),
             ONE(IncAct, "IncAct", Integer, 1), ONE(Ambar, "Ambar", Integer, 80),
             ONE(Verde, "Verde", Integer, 90), ONE(MANumCampos, "NumCampos", Integer, 2, kMaxCampos),
             ONE(MANumRen, "NumRen", Integer, 2, kMaxCampos), ONE(MANumCol, "NumCol", Integer, 1, kMaxCampos),
             ONE(MetaDinam, "MetaDinam", Integer, 0), ONE(MetaMode, "MetaMode", Integer, 0),
             ONE(RljAddr, "RljAddr", Integer, 1)},
            has<elMetAct>));
        t.push_back(
            group("METACT",
                  {LIST(MANom, "MANom", String, {}, [](int i) { return QVariant("Campo "_L1 + num(i)); }),
                   LIST(MADig, "MADig", String, u"4"_s)},
                  has<elMetAct>, [](const BoardConfig& c) { return c.MANumCampos; }));
        // Uses the same file keys as the CAMPOSNUM width row, but in METACT and for the MA
        // members.
        t.push_back(group("METACT",
                          {ONE(MANumTitMaxWidth, "NumTitMaxWidth", Integer, 15),
                           ONE(MANumMaxWidth, "NumMaxWidth", Integer, 4)},
                          [](const BoardConfig& c) { return c.has(elMetAct) && c.MANumCampos > 0; }));
        t.push_back(group(
            "METACT",
            {LIST(MANomRen, "MANomRen", String, {}, [](int i) { return QVariant("NomR"_L1 + num(i)); })},
            has<elMetAct>, [](const BoardConfig& c) { return c.MANumRen; }));
        // Must follow the METACT row above, since readGoalSets branches on MAs.
        t.push_back(custom(has<elMetAct>, {readGoalSets, writeGoalSets, goalSetsJson}));

        // ContAddr is stored under the file key Addr in CONT, and its JSON name stays ContAddr.
        t.push_back(group("CONT",
                          {ONE(MultiDSA, "MultiDSA", Integer, 1), ONE(ContAddr, "Addr", Integer, 1),
                           ONE(Semaf, "Semaf", Bool, false), ONE(Dig, "Dig", Integer, 4),
                           ONE(ProgHr, "ProgHr", Bool, false)},
                          has<elCont>));
        // Single-counter keys, read only when MultiDSA, read by the row above, is 1.
        t.push_back(group("CONT",
                          {ONE(Valor, "Valor", Integer, 0), ONE(ValorContSec1, "ValorContSec1", Integer, 1),
                           ONE(ValorContSec2, "ValorContSec2", Integer, 1), ONE(Ant, "Ant", Integer, 0),
                           ONE(ContHrsMin, "ContHrsMin", Bool, false), ONE(HrsMin, "HrsMin", Time),
                           ONE(HayAnt, "HayAnt", Bool, false),
                           ONE(ContTxt, "ContTxt", String, u"Contador Dias Sin Accidentes"_s),
                           ONE(Cont1Txt, "Cont1Txt", String, u"Accidentes CON Incapacidad"_s),
                           ONE(Cont2Txt, "Cont2Txt", String, u"Accidentes SIN Incapacidad"_s)},
                          [](const BoardConfig& c) { return c.has(elCont) && c.MultiDSA == 1; }));
        {
            // With 2..kMaxDSA counters, each DayCounter field is stored per index, for example
            // Valor2 and Old2. A MultiDSA outside 1..kMaxDSA stores neither this form nor the
            // single one.
            Group g = group(
                "MULTICONT",
                {member<&BoardConfig::DSA, &DayCounter::Valor>("Valor", "Valor", Kind::Integer, 0),
                 member<&BoardConfig::DSA, &DayCounter::Old>("Old", "Old", Kind::Integer, 0),
                 member<&BoardConfig::DSA, &DayCounter::Hasold>("Hasold", "Hasold", Kind::Bool, false),
                 member<&BoardConfig::DSA, &DayCounter::Hashrsmin>("Hashrsmin", "Hashrsmin", Kind::Bool,
                                                                   false),
                 member<&BoardConfig::DSA, &DayCounter::Hrsmin>("Hrsmin", "Hrsmin", Kind::Time, {}),
                 member<&BoardConfig::DSA, &DayCounter::Txt>(
                     "Txt", "Txt", Kind::String, {},
                     [](int i) { return QVariant("Contador DSA "_L1 + num(i)); })},
                [](const BoardConfig& c) {
                    return c.has(elCont) && c.MultiDSA >= 2 && c.MultiDSA <= kMaxDSA;
                },
                [](const BoardConfig& c) { return c.MultiDSA; });
            // The JSON view shows all kMaxDSA records under DSA whatever MultiDSA is.
            g.nested = "DSA";
            g.nestedLow = 1;
            g.nestedHigh = kMaxDSA;
            t.push_back(std::move(g));
        }

        // CroColor's file key is Color, which lives in CROTMR and so stays apart from the Color
        // list in COLORES.
        t.push_back(
            group("CROTMR",
                  {ONE(ProgreRegre, "ProgreRegre", Integer, 1), ONE(Colores, "Colores", Bool, true),
                   ONE(GoNeg, "GoNeg", Bool, true), ONE(CroColor, "Color", Integer, 2),
                   ONE(TimeVde, "TimeVde", DateTime, 0.0), ONE(TimeAma, "TimeAma", DateTime, 0.0),
                   ONE(TimeRjo, "TimeRjo", DateTime, 0.0), ONE(TimeRegre, "TimeRegre", DateTime, 0.0)},
                  has<elCrono>));

        // Read for every board and ahead of the two interface rows, whose when tests depend on it.
        t.push_back(group("COMM", {ONE(Interfase, "Interfase", Integer, 0)}, always));
        {
            // Serial settings. When a network board is saved, these keys are deleted instead of
            // written.
            Group g = group("COMM",
                            {dropped(ONE(puerto, "puerto", Integer, 0)), dropped(ONE(bps, "bps", Integer, 2)),
                             dropped(ONE(grupo, "grupo", Integer, 0))},
                            serial);
            g.dropWhen = network;
            t.push_back(std::move(g));
        }
        {
            // seg and encrip are not marked dropped, so they stay in the file when a serial board
            // is saved.
            Group g = group(
                "COMM",
                {dropped(ONE(ipa, "ipa", String, u"0.0.0.0"_s)), dropped(ONE(dhcp, "dhcp", Bool, false)),
                 dropped(ONE(ippuerto, "ippuerto", Integer, 10001)),
                 dropped(ONE(iptout, "iptout", Integer, 1000)), dropped(ONE(wifi, "wifi", Bool, false)),
                 dropped(ONE(ssid, "ssid", String, u"KOVNET"_s)), ONE(seg, "seg", Integer, 0),
                 ONE(encrip, "encrip", Integer, 0)},
                network);
            g.dropWhen = serial;
            t.push_back(std::move(g));
        }
        // A read-only row: WriteBoardIni skips it because it has a read function but no write one,
        // and it adds nothing to JSON.
        t.push_back(custom(always, {readOtherInterface, nullptr, nullptr}));
        t.push_back(group("DISP", {ONE(ModoDisplay, "ModoDisplay", Integer, 0)}, always));
        // Tested on the ElemEL bits rather than through has<>.
        t.push_back(group("LEDDSPLY",
                          {ONE(MuestraHora, "MuestraHora", Bool, true), ONE(LedAddr, "Addr", Integer, 1)},
                          [](const BoardConfig& c) { return (c.ElemEL & elLed) != 0; }));

        // Must run before the meeting and alarm rows, whose reads test the ElemER flags decoded
        // here.
        t.push_back(custom(has<elReloj>, {readClockElements, writeClockElements, nullptr}));
        t.push_back(
            group("RELOJ",
                  {ONE(ModoReloj, "ModoReloj", Integer, 1), ONE(Tiempohora, "Tiempohora", Integer, 8),
                   ONE(Tiempofecha, "Tiempofecha", Integer, 2), ONE(Tiempotemp, "Tiempotemp", Integer, 3),
                   ONE(Ajsttemp, "Ajsttemp", Integer, -15), ONE(AutoSync, "AutoSync", Integer, 0),
                   ONE(RateAutoSync, "RateAutoSync", Integer, 1), ONE(DiaAutoSync, "DiaAutoSync", Integer, 5),
                   ONE(SemAutoSync, "SemAutoSync", Integer, 3), ONE(SyncDone, "SyncDone", Bool, false),
                   SAME(RljAddr, "Addr", Integer, 1)},
                  has<elReloj>));
        t.push_back(custom(has<elReloj>, {readMeetings, writeMeetings, meetingsJson}));
        // Shared by both RLJMULTI rows so that they agree on when zones are stored.
        auto multiRegion = [](const BoardConfig& c) { return c.has(elReloj) && (c.ElemER & erMulti) != 0; };
        // MultiNumero is cut to kMaxZonas when read and then drives the zone count in the row
        // below.
        t.push_back(
            group("RLJMULTI",
                  {ONE(MultiNumero, "Numero", Integer, 2, kMaxZonas), SAME(RljAddr, "RljIniAdr", Integer, 1)},
                  multiRegion));
        {
            Group g = group("RLJMULTI",
                            {member<&BoardConfig::Zona, &ZoneEntry::N>("N", "N", Kind::String, u"MEXICO"_s),
                             member<&BoardConfig::Zona, &ZoneEntry::R>("R", "R", Kind::String, kDefaultZona)},
                            multiRegion, [](const BoardConfig& c) { return c.MultiNumero; });
            g.nested = "Zona";
            g.nestedLow = 1;
            g.nestedHigh = kMaxZonas;
            t.push_back(std::move(g));
        }
        t.push_back(custom(has<elReloj>, {readAlarms, writeAlarms, alarmsJson}));

        t.push_back(
            group("DIGGER",
                  {ONE(DiggFile, "DiggFile", String, QString()), ONE(DiggAuto, "DiggAuto", Bool, false),
                   ONE(DiggTmrAuto, "DiggTmrAuto", Integer, 300000), ONE(DiggHoraIni, "DiggHoraIni", Time),
                   ONE(DiggFechaIni, "DiggFechaIni", Date), ONE(DiggAgrega, "DiggAgrega", Bool, true),
                   ONE(DiggEstampa, "DiggEstampa", Bool, true)},
                  always));
        // Tested on the ElemES bits.
        t.push_back(group("SEMAF", {ONE(SemafValor, "Valor", Integer, 0)},
                          [](const BoardConfig& c) { return (c.ElemES & esSemaf) != 0; }));
        return t;
    }();
    return groups;
}

} // namespace

// Walks the table in order and skips rows whose when fails on the record as read so far. Custom
// rows run their read function; key rows read single keys at index 0 or list keys at indexes
// first..count(c). Members of skipped rows keep their prior values, except where
// readOtherInterface or NumericReset sets them.
void ReadBoardIni(BoardConfig& c, const IniFile& ini, const QString& fname, DateTimeValue now) {
    ReadContext ctx;
    ctx.fileName = fname;
    ctx.now = now;
    // Computed once, so every time or date key without a stored value gets the same moment: the
    // time default holds only now's time of day and the date default only its date.
    ctx.nowTime = DateTimeText::timeFraction(now);
    ctx.nowDate = DateTimeText::fromDate(DateTimeText::datePart(now));
    for (const Group& g : table()) {
        if (!g.when(c)) continue;
        if (g.custom.read) {
            g.custom.read(c, ini, ctx);
            continue;
        }
        const QString s = QString::fromLatin1(g.section);
        if (!g.count) {
            for (const Key& k : g.keys)
                readKey(c, ini, s, k, 0, false, ctx);
            continue;
        }
        // Unlike the write loop, this loop does not cap count(c) at the array's upper index. Each
        // count used here is held in range by its key's bound when read, by the row's when test,
        // or by being a constant.
        for (int i = g.first, n = g.count(c); i <= n; ++i)
            for (const Key& k : g.keys)
                readKey(c, ini, s, k, i, true, ctx);
    }
    // Numeric boards skip the numeric rows, so their numeric members are set by NumericReset
    // instead.
    if (!c.has(elNum)) NumericReset(c, now);
    // Set on every read whatever the file holds; no key stores it.
    c.AutoSyncInterval = 3600000;
}

// Uses the same row order and when tests as the reader, applied to the record being saved. Keys of
// rows that do not apply stay in the file, except the dropUnused keys of a row whose dropWhen
// holds.
void WriteBoardIni(const BoardConfig& c, IniFile& ini, const QString& fname) {
    for (const Group& g : table()) {
        const QString s = QString::fromLatin1(g.section);
        if (!g.when(c)) {
            if (g.dropWhen && g.dropWhen(c))
                for (const Key& k : g.keys)
                    if (k.dropUnused) ini.deleteKey(s, QString::fromLatin1(k.key));
            continue;
        }
        // A custom row with only a read function writes nothing here.
        if (g.custom.read || g.custom.write) {
            if (g.custom.write) g.custom.write(c, ini, fname);
            continue;
        }
        if (!g.count) {
            for (const Key& k : g.keys)
                writeKey(c, ini, s, k, 0, false);
            continue;
        }
        // A count is cut to what the record can hold.
        const int high = g.keys.front().flatList ? g.keys.front().high : g.nestedHigh;
        // For example, a MultiNumero above kMaxZonas stores only kMaxZonas zones. The first key
        // decides the cap, so every key in a list row must share its index range.
        for (int i = g.first, n = qMin(g.count(c), high); i <= n; ++i)
            for (const Key& k : g.keys)
                writeKey(c, ini, s, k, i, true);
    }
}

// Builds the view from the table and ignores when, so the key set is the same for every board.
// Custom rows add their own members, and nested rows add one array of objects over their full
// record range. Other keys add a single value, or for list keys the whole array from low to high,
// whatever count says. Keys without a name are skipped because another key already shows that
// member.
QJsonObject BoardConfigToJson(const BoardConfig& c) {
    QJsonObject o;
    for (const Group& g : table()) {
        if (g.custom.json) g.custom.json(c, o);
        if (g.nested) {
            QJsonArray items;
            for (int i = g.nestedLow; i <= g.nestedHigh; ++i) {
                QJsonObject item;
                for (const Key& k : g.keys)
                    item[QString::fromLatin1(k.name)] = jsonOf(c, k, i);
                items.append(item);
            }
            // A nested row's keys appear only inside this array, never as top-level members.
            o[QString::fromLatin1(g.nested)] = items;
            continue;
        }
        for (const Key& k : g.keys) {
            if (!k.name) continue;
            if (!k.flatList) {
                o[QString::fromLatin1(k.name)] = jsonOf(c, k, 0);
                continue;
            }
            QJsonArray items;
            for (int i = k.low; i <= k.high; ++i)
                items.append(jsonOf(c, k, i));
            o[QString::fromLatin1(k.name)] = items;
        }
    }
    // What the record holds beside the file.
    o[u"BoardDir"_s] = c.BoardDir;
    o[u"SincRel"_s] = c.SincRel;
    o[u"AutoSyncInterval"_s] = c.AutoSyncInterval;
    return o;
}
