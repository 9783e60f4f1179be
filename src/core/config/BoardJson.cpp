/*
 * Builds a JSON object from a BoardConfig by copying each member under its own name, one
 * assignment per member in a fixed order. Plain numbers, flags and strings go in directly, while
 * time members pass through timeJson and date and date-time members through dateTimeJson. Indexed
 * members become arrays through arr, which walks each array type's declared low..high range.
 * Record members (cycles, goal sets, day counters, alarms, zones, meetings and their topics)
 * become objects built by ciclo or by lambdas passed to arr. The function only reads the record
 * and keeps no state of its own.
 */
#include "core/config/BoardJson.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace {
// Converts the stored value to a QDateTime and formats it as year-month-day, a literal T, then
// hours, minutes and seconds, with no fraction and no zone. Date members use this same format, so
// their JSON also carries a time part.
QJsonValue dateTimeJson(DateTimeValue v) {
    return DateTimeText::toQDateTime(v).toString(u"yyyy-MM-ddTHH:mm:ss"_s);
}
QJsonValue timeJson(DateTimeValue v) {
    // A value of exactly 1.0 is passed to formatTime unreduced. Any other value is first cut to
    // its time-of-day fraction by timeFraction, so a value that also holds a date has that date
    // dropped.
    return DateTimeText::formatTime(v == 1.0 ? v : DateTimeText::timeFraction(v));
}

// Walks the inclusive index range that the array type declares through its static low and high
// members, and applies f to each element. For example, an array with low 1 and high 3 gives a JSON
// array holding a[1], a[2] and a[3] at positions 0..2.
template <typename A, typename F> QJsonArray arr(const A& a, F f) {
    QJsonArray out;
    for (int i = A::low; i <= A::high; ++i)
        out.append(f(a[i]));
    return out;
}
// Overload for arrays whose elements convert straight to QJsonValue, so callers need no lambda for
// int, bool, QString or double elements.
template <typename A> QJsonArray arr(const A& a) {
    return arr(a, [](const auto& v) { return QJsonValue(v); });
}

// Both bounds of the cycle go through timeJson, so a bound of 1.0 keeps its end-of-day form; the
// two flags are copied as booleans.
QJsonObject ciclo(const Cycle& c) {
    return {{u"CicloI"_s, timeJson(c.CicloI)},
            {u"CicloF"_s, timeJson(c.CicloF)},
            {u"CicloIt"_s, c.CicloIt},
            {u"CicloFt"_s, c.CicloFt}};
}
} // namespace

// Every member is written whatever elements the board has, so the object always carries the same
// set of keys. Each key is assigned exactly once, and most keys equal the member name.
QJsonObject BoardConfigToJson(const BoardConfig& c) {
    QJsonObject o;
    o[u"Elem"_s] = c.Elem;
    o[u"ElemES"_s] = c.ElemES;
    o[u"ElemER"_s] = c.ElemER;
    o[u"ElemEL"_s] = c.ElemEL;
    o[u"Nombre"_s] = c.Nombre;
    o[u"DisplNombre"_s] = c.DisplNombre;
    o[u"MacAddr"_s] = c.MacAddr;
    o[u"BoardDir"_s] = c.BoardDir;
    o[u"Interfase"_s] = c.Interfase;
    o[u"puerto"_s] = c.puerto;
    o[u"bps"_s] = c.bps;
    o[u"grupo"_s] = c.grupo;
    o[u"ipa"_s] = c.ipa;
    o[u"dhcp"_s] = c.dhcp;
    o[u"ippuerto"_s] = c.ippuerto;
    o[u"iptout"_s] = c.iptout;
    o[u"wifi"_s] = c.wifi;
    o[u"ssid"_s] = c.ssid;
    o[u"seg"_s] = c.seg;
    o[u"encrip"_s] = c.encrip;

    o[u"AlfaIniAdr"_s] = c.AlfaIniAdr;
    o[u"AnchoLinea"_s] = c.AnchoLinea;
    o[u"NumLineas"_s] = c.NumLineas;
    o[u"NumColumnas"_s] = c.NumColumnas;
    o[u"AnchoCol"_s] = arr(c.AnchoCol);
    o[u"Color"_s] = arr(c.Color);
    o[u"Font"_s] = arr(c.Font);

    o[u"TitTab"_s] = c.TitTab;
    o[u"NumUsrFile"_s] = c.NumUsrFile;
    o[u"NumAutoRead"_s] = c.NumAutoRead;
    o[u"NumTmrAutoRd"_s] = c.NumTmrAutoRd;
    // Time members are held as doubles; timeJson keeps only the time of day, so a value that also
    // carries a date shows just its time.
    o[u"NumHoraIni"_s] = timeJson(c.NumHoraIni);
    o[u"NumFechaIni"_s] = dateTimeJson(c.NumFechaIni);
    o[u"NumCampos"_s] = c.NumCampos;
    o[u"NumRen"_s] = c.NumRen;
    o[u"NumCol"_s] = c.NumCol;
    o[u"NomUsar"_s] = c.NomUsar;
    o[u"NumIniAdr"_s] = c.NumIniAdr;
    o[u"NumLimites"_s] = c.NumLimites;
    o[u"CNom"_s] = arr(c.CNom);
    o[u"CDig"_s] = arr(c.CDig);
    o[u"NumTitMaxWidth"_s] = c.NumTitMaxWidth;
    o[u"NumMaxWidth"_s] = c.NumMaxWidth;
    o[u"NomRen"_s] = arr(c.NomRen);
    o[u"NomCol"_s] = arr(c.NomCol);
    o[u"LimA"_s] = arr(c.LimA);
    o[u"LimB"_s] = arr(c.LimB);
    o[u"ModoDisp"_s] = arr(c.ModoDisp);
    o[u"LimTipo"_s] = arr(c.LimTipo);
    o[u"LimSR"_s] = arr(c.LimSR);
    o[u"LimSA"_s] = arr(c.LimSA);
    o[u"LimIA"_s] = arr(c.LimIA);
    o[u"LimIR"_s] = arr(c.LimIR);
    o[u"MaxVal"_s] = arr(c.MaxVal);
    o[u"Decim"_s] = arr(c.Decim);

    o[u"MAs"_s] = c.MAs;
    o[u"MAUsrFile"_s] = c.MAUsrFile;
    o[u"MAAutoRead"_s] = c.MAAutoRead;
    o[u"MATmrAutoRd"_s] = c.MATmrAutoRd;
    o[u"MAHoraIni"_s] = timeJson(c.MAHoraIni);
    o[u"MAFechaIni"_s] = dateTimeJson(c.MAFechaIni);
    o[u"MANumCampos"_s] = c.MANumCampos;
    o[u"MANumRen"_s] = c.MANumRen;
    o[u"MANumCol"_s] = c.MANumCol;
    o[u"MANom"_s] = arr(c.MANom);
    o[u"MADig"_s] = arr(c.MADig);
    o[u"MANumTitMaxWidth"_s] = c.MANumTitMaxWidth;
    o[u"MANumMaxWidth"_s] = c.MANumMaxWidth;
    o[u"MANomRen"_s] = arr(c.MANomRen);
    o[u"IncMet"_s] = c.IncMet;
    o[u"IncAct"_s] = c.IncAct;
    o[u"ActPorSenal"_s] = c.ActPorSenal;
    o[u"Ambar"_s] = c.Ambar;
    o[u"Verde"_s] = c.Verde;
    o[u"MetaDinam"_s] = c.MetaDinam;
    o[u"MetaMode"_s] = c.MetaMode;
    o[u"Meta"_s] = arr(c.Meta);
    // Passing ciclo as the converter turns each cycle slot into an object, including slots that
    // hold no cycle.
    o[u"Ciclo"_s] = arr(c.Ciclo, ciclo);
    // Each goal set nests its own hourly goals and cycles, built the same way as the top-level
    // Meta and Ciclo just above, so a reader can treat both shapes alike.
    o[u"MetaSet"_s] = arr(c.MetaSet, [](const GoalActualSet& m) {
        return QJsonObject{{u"MetaDinam"_s, m.MetaDinam}, {u"MetaMode"_s, m.MetaMode},
                           {u"IncAct"_s, m.IncAct},       {u"PorSenal"_s, m.PorSenal},
                           {u"Ambar"_s, m.Ambar},         {u"Verde"_s, m.Verde},
                           {u"Meta"_s, arr(m.Meta)},      {u"Ciclo"_s, arr(m.Ciclo, ciclo)}};
    });
    o[u"SincRel"_s] = c.SincRel;

    o[u"MultiDSA"_s] = c.MultiDSA;
    o[u"ContAddr"_s] = c.ContAddr;
    o[u"Semaf"_s] = c.Semaf;
    o[u"Dig"_s] = c.Dig;
    o[u"ProgHr"_s] = c.ProgHr;
    o[u"Valor"_s] = c.Valor;
    o[u"ValorContSec1"_s] = c.ValorContSec1;
    o[u"ValorContSec2"_s] = c.ValorContSec2;
    o[u"Ant"_s] = c.Ant;
    o[u"HayAnt"_s] = c.HayAnt;
    o[u"ContHrsMin"_s] = c.ContHrsMin;
    o[u"HrsMin"_s] = timeJson(c.HrsMin);
    o[u"ContTxt"_s] = c.ContTxt;
    o[u"Cont1Txt"_s] = c.Cont1Txt;
    o[u"Cont2Txt"_s] = c.Cont2Txt;
    // Each day counter becomes one object; only Hrsmin needs a conversion, through timeJson, and
    // the other fields are copied as they are.
    o[u"DSA"_s] = arr(c.DSA, [](const DayCounter& d) {
        return QJsonObject{
            {u"Valor"_s, d.Valor},         {u"Hasold"_s, d.Hasold},           {u"Old"_s, d.Old},
            {u"Hashrsmin"_s, d.Hashrsmin}, {u"Hrsmin"_s, timeJson(d.Hrsmin)}, {u"Txt"_s, d.Txt}};
    });

    o[u"ProgreRegre"_s] = c.ProgreRegre;
    o[u"Colores"_s] = c.Colores;
    o[u"GoNeg"_s] = c.GoNeg;
    o[u"CroColor"_s] = c.CroColor;
    o[u"TimeVde"_s] = dateTimeJson(c.TimeVde);
    o[u"TimeAma"_s] = dateTimeJson(c.TimeAma);
    o[u"TimeRjo"_s] = dateTimeJson(c.TimeRjo);
    o[u"TimeRegre"_s] = dateTimeJson(c.TimeRegre);

    o[u"ModoReloj"_s] = c.ModoReloj;
    o[u"Tiempohora"_s] = c.Tiempohora;
    o[u"Tiempofecha"_s] = c.Tiempofecha;
    o[u"Tiempotemp"_s] = c.Tiempotemp;
    o[u"Ajsttemp"_s] = c.Ajsttemp;
    o[u"AutoSync"_s] = c.AutoSync;
    o[u"RateAutoSync"_s] = c.RateAutoSync;
    o[u"DiaAutoSync"_s] = c.DiaAutoSync;
    o[u"SemAutoSync"_s] = c.SemAutoSync;
    o[u"SyncDone"_s] = c.SyncDone;
    o[u"AutoSyncInterval"_s] = c.AutoSyncInterval;
    o[u"RljAddr"_s] = c.RljAddr;
    o[u"RljAlfa"_s] = c.RljAlfa;
    o[u"Tiempo"_s] = c.Tiempo;
    o[u"Mode"_s] = c.Mode;
    // The alarm moment uses the full date-time form, while Dias, Tiempo and Mode are plain
    // integers.
    o[u"Alarma"_s] = arr(c.Alarma, [](const Alarm& a) {
        return QJsonObject{{u"Nom"_s, a.Nom},
                           {u"Alrm"_s, dateTimeJson(a.Alrm)},
                           {u"Dias"_s, a.Dias},
                           {u"Tiempo"_s, a.Tiempo},
                           {u"Mode"_s, a.Mode}};
    });
    o[u"MultiNumero"_s] = c.MultiNumero;
    // Each zone entry becomes a two-field object with keys N and R.
    o[u"Zona"_s] = arr(c.Zona, [](const ZoneEntry& z) { return QJsonObject{{u"N"_s, z.N}, {u"R"_s, z.R}}; });
    o[u"ReuNumero"_s] = c.ReuNumero;
    // Meetings nest one level deeper: each meeting's topics array is built by an inner arr call
    // over that meeting's Temas.
    o[u"Reunion"_s] = arr(c.Reunion, [](const Meeting& r) {
        return QJsonObject{{u"Nom"_s, r.Nom},
                           {u"Hora"_s, dateTimeJson(r.Hora)},
                           {u"Temas"_s, arr(r.Temas, [](const MeetingTopics& t) {
                                return QJsonObject{{u"TemaNom"_s, t.TemaNom}, {u"TemaDur"_s, t.TemaDur}};
                            })}};
    });

    o[u"MuestraHora"_s] = c.MuestraHora;
    o[u"LedAddr"_s] = c.LedAddr;
    o[u"ModoDisplay"_s] = c.ModoDisplay;
    o[u"DiggFile"_s] = c.DiggFile;
    o[u"DiggAuto"_s] = c.DiggAuto;
    o[u"DiggTmrAuto"_s] = c.DiggTmrAuto;
    o[u"DiggHoraIni"_s] = timeJson(c.DiggHoraIni);
    o[u"DiggFechaIni"_s] = dateTimeJson(c.DiggFechaIni);
    o[u"DiggAgrega"_s] = c.DiggAgrega;
    o[u"DiggEstampa"_s] = c.DiggEstampa;
    o[u"SemafValor"_s] = c.SemafValor;
    return o;
}
