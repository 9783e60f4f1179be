#include "core/config/BoardFile.h"

#include "core/QuorvelError.h"
#include "core/config/Cp1252.h"
#include "core/config/IniFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {
QString num(int i) {
    return QString::number(i);
}
int clampCount(int v, int bound) {
    return v > bound ? bound : v;
}

const QString kDefaultZona = u"(UTC-06:00) Guadalajara, Ciudad de México, Monterrey"_s;
} // namespace

// ---- Names ----------------------------------------------------------------------------------

QString PlainFileName(const QString& name) {
    QString n = name;
    n.replace(u'\\', u'/');
    n = n.mid(n.lastIndexOf(u'/') + 1);
    n = n.mid(n.lastIndexOf(u':') + 1);
    n = n.trimmed();
    if (n == "."_L1 || n == ".."_L1) return {};
    return n;
}

QString CompleteBoardName(const QString& name) {
    return name.contains(u'.') ? name : name + ".qvb"_L1;
}

// ---- Element sets ---------------------------------------------------------------------------

int EncodeElemER(uint16_t er) {
    int v = er & 0x0F;
    if (er & erAlfa16x32)
        v |= 1 << 4;
    else if (er & erAlfa16x64)
        v |= 2 << 4;
    else if (er & erAlfa16x96)
        v |= 3 << 4;
    if (er & erMulti) v |= 0x40;
    if (er & erReuniones) v |= 0x80;
    return v;
}

uint16_t DecodeElemER(int stored, bool& rljAlfa) {
    uint16_t er = stored & 0x0F;
    const int alfa = (stored >> 4) & 3;
    static const uint16_t alfaBits[4] = {0, erAlfa16x32, erAlfa16x64, erAlfa16x96};
    er |= alfaBits[alfa];
    rljAlfa = alfa != 0;
    if (stored & 0x40) er |= erMulti;
    if (stored & 0x80) er |= erReuniones;
    return er;
}

int EncodeElemEL(uint16_t el) {
    int v = 0;
    if (el & elLed) v |= 0x80;
    int rows = 0;
    for (int r = 0; r < 4; ++r)
        if (el & (elLedRow1 << r)) rows = r + 1;
    v |= (rows > 0 ? rows - 1 : 0);
    for (int w = 0; w < 4; ++w)
        if (el & (elLedW40 << w)) {
            v |= w << 2;
            break;
        }
    if (el & elLedMulti) v |= 0x10;
    if (el & elLedAltFormat) v |= 0x40;
    return v;
}

uint16_t DecodeElemEL(int stored) {
    if (!(stored & 0x80)) return 0;
    uint16_t el = elLed;
    const int rows = (stored & 3) + 1;
    for (int r = 0; r < rows; ++r)
        el |= elLedRow1 << r;
    el |= elLedW40 << ((stored >> 2) & 3);
    el |= (stored & 0x10) ? elLedMulti : elLedMono;
    if (stored & 0x40) el |= elLedAltFormat;
    return el;
}

// ---- Board file reading ---------------------------------------------------------------------

namespace {

void readCiclos(const IniFile& ini, const QString& prefix, IdxArray<Cycle, 1, kMaxCiclos>& ciclos) {
    const QString s = u"METACT"_s;
    for (int j = 1; j <= kMaxCiclos; ++j) {
        const QString ki = "CicloI"_L1 + prefix + num(j), kf = "CicloF"_L1 + prefix + num(j);
        Cycle& c = ciclos[j];
        if (ini.valueExists(s, ki) && ini.valueExists(s, kf)) {
            c.CicloI = ini.readTime(s, ki, 0);
            c.CicloF = ini.readTime(s, kf, 1);
            c.CicloIt = ini.readBool(s, "CicloIt"_L1 + prefix + num(j), true);
            c.CicloFt = ini.readBool(s, "CicloFt"_L1 + prefix + num(j), true);
        } else {
            c = Cycle{0, 0, true, true};
        }
    }
}

void writeCiclos(IniFile& ini, const QString& prefix, const IdxArray<Cycle, 1, kMaxCiclos>& ciclos) {
    const QString s = u"METACT"_s;
    for (int j = 1; j <= kMaxCiclos; ++j)
        for (const char* k : {"CicloI", "CicloF", "CicloIt", "CicloFt"})
            ini.deleteKey(s, QLatin1StringView(k) + prefix + num(j));
    for (int j = 1; j <= kMaxCiclos; ++j) {
        const Cycle& c = ciclos[j];
        if (c.isEmpty()) continue;
        ini.writeTime(s, "CicloI"_L1 + prefix + num(j), c.CicloI);
        ini.writeTime(s, "CicloF"_L1 + prefix + num(j), c.CicloF);
        ini.writeBool(s, "CicloIt"_L1 + prefix + num(j), c.CicloIt);
        ini.writeBool(s, "CicloFt"_L1 + prefix + num(j), c.CicloFt);
    }
}

void readAlarmas(const IniFile& ini, const QString& s, BoardConfig& c, bool newStyle) {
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

} // namespace

void ReadBoardIni(BoardConfig& c, const IniFile& ini, const QString& fname, DateTimeValue now) {
    // "Now" as a default: the time of day for time keys, the day for date keys, so a default
    // reads back the same after it has been written.
    const DateTimeValue nowTime = DateTimeText::timeFraction(now);
    const DateTimeValue nowDate = DateTimeText::fromDate(DateTimeText::datePart(now));
    // VARADEX
    {
        const QString s = u"VARADEX"_s;
        c.Elem = static_cast<uint8_t>(ini.readInteger(s, u"Elem"_s, 0) & 0xFF);
        c.ElemES = static_cast<uint8_t>(ini.readInteger(s, u"ElemES"_s, 0) & 0x1F);
        c.ElemEL = DecodeElemEL(ini.readInteger(s, u"ElemEL"_s, 0));
        const QString nombre = PlainFileName(ini.readString(s, u"Nombre"_s, fname));
        c.Nombre = nombre.isEmpty() ? fname : nombre;
        c.DisplNombre = ini.readString(s, u"DisplNombre"_s, fname);
        c.MacAddr = ini.readString(s, u"MacAddr"_s, {});
    }

    if (c.has(elAlfa)) {
        const QString s = u"ALFA"_s;
        c.AlfaIniAdr = ini.readInteger(s, u"AlfaIniAdr"_s, 1);
        c.AnchoLinea = ini.readInteger(s, u"AnchoLinea"_s, 20);
        c.NumLineas = clampCount(ini.readInteger(s, u"NumLineas"_s, 8), kMaxLineas);
        c.NumColumnas = clampCount(ini.readInteger(s, u"NumColumnas"_s, 3), kMaxColumnas);
        static const int anchoDef[kMaxColumnas] = {20, 5, 15, 1, 1, 1, 1, 1, 1};
        for (int j = 1; j <= kMaxColumnas; ++j)
            c.AnchoCol[j] = ini.readInteger(s, "AnchoCol"_L1 + num(j), anchoDef[j - 1]);
        for (int k = 1; k <= kMaxLineas; ++k)
            c.Color[k] = ini.readInteger(u"COLORES"_s, "Color"_L1 + num(k), k % 2 ? 1 : 2);
        for (int k = 1; k <= kMaxLineas; ++k)
            c.Font[k] = ini.readInteger(u"FONT"_s, "Font"_L1 + num(k), k == 1 ? 16 : 0);
    }

    if (c.has(elNum)) {
        const QString s = u"NUMENT"_s;
        c.TitTab = ini.readString(s, u"TitTab"_s, u"Titulo"_s);
        c.NumUsrFile = ini.readString(s, u"NumUsrFile"_s, {});
        c.NumAutoRead = ini.readInteger(s, u"NumAutoRead"_s, 0);
        c.NumTmrAutoRd = ini.readInteger(s, u"NumTmrAutoRd"_s, 300000);
        c.NumHoraIni = ini.readTime(s, u"NumHoraIni"_s, nowTime);
        c.NumFechaIni = ini.readDate(s, u"NumFechaIni"_s, nowDate);
        c.NumCampos = clampCount(ini.readInteger(s, u"NumCampos"_s, 2), kMaxCampos);
        c.NumRen = clampCount(ini.readInteger(s, u"NumRen"_s, 2), kMaxCampos);
        c.NumCol = clampCount(ini.readInteger(s, u"NumCol"_s, 1), kMaxCampos);
        c.NomUsar = ini.readInteger(s, u"NomUsar"_s, 0);
        c.NumIniAdr = ini.readInteger(s, u"NumIniAdr"_s, 1);
        if (c.NumCampos > 0) {
            const QString cs = u"CAMPOSNUM"_s;
            for (int i = 1; i <= c.NumCampos; ++i) {
                c.CNom[i] = ini.readString(cs, "CNom"_L1 + num(i), "Campo "_L1 + num(i));
                c.CDig[i] = ini.readString(cs, "CDig"_L1 + num(i), u"4"_s);
                const auto dig = IniFile::parseInteger(c.CDig[i]);
                if (!dig) throw QuorvelError(u"'%1' is not a valid integer value"_s.arg(c.CDig[i]));
                c.MaxVal[i] = *dig > 0 ? std::pow(10.0, *dig) - 1 : 0;
            }
            c.NumTitMaxWidth = ini.readInteger(cs, u"NumTitMaxWidth"_s, 15);
            c.NumMaxWidth = ini.readInteger(cs, u"NumMaxWidth"_s, 4);
        }
        for (int i = 1; i <= c.NumRen; ++i)
            c.NomRen[i] = ini.readString(u"NOMREN"_s, "NomRen"_L1 + num(i), "NomR"_L1 + num(i));
        for (int i = 1; i <= c.NumCol; ++i)
            c.NomCol[i] = ini.readString(u"NOMCOL"_s, "NomCol"_L1 + num(i), "NomC"_L1 + num(i));
        c.NumLimites = ini.readInteger(s, u"NumLimites"_s, 0);
        if (c.NumLimites != 0) {
            const QString ls = u"NUMLIM"_s;
            for (int i = 1; i <= c.NumCampos; ++i) {
                c.LimA[i] = ini.readString(ls, "LimA"_L1 + num(i), {});
                c.LimB[i] = ini.readString(ls, "LimB"_L1 + num(i), {});
                c.ModoDisp[i] = ini.readString(ls, "ModoDisp"_L1 + num(i), u"Aparece"_s);
                c.LimTipo[i] = ini.readInteger(ls, "LimTipo"_L1 + num(i), 0);
                c.LimSR[i] = ini.readFloat(ls, "LimSR"_L1 + num(i), 0);
                c.LimSA[i] = ini.readFloat(ls, "LimSA"_L1 + num(i), 0);
                c.LimIA[i] = ini.readFloat(ls, "LimIA"_L1 + num(i), 0);
                c.LimIR[i] = ini.readFloat(ls, "LimIR"_L1 + num(i), 0);
                c.MaxVal[i] = ini.readFloat(ls, "MaxVal"_L1 + num(i), 99);
                c.Decim[i] = ini.readInteger(ls, "Decim"_L1 + num(i), 0);
            }
        }
    } else {
        NumericReset(c, now);
    }

    if (c.has(elMetAct)) {
        const QString s = u"METACT"_s;
        c.MAs = clampCount(ini.readInteger(s, u"MAs"_s, 1), kMaxMetaSets);
        c.MAUsrFile = ini.readString(s, u"MAUsrFile"_s, {});
        c.MAAutoRead = ini.readInteger(s, u"MAAutoRead"_s, 0);
        c.MATmrAutoRd = ini.readInteger(s, u"MATmrAutoRd"_s, 300000);
        c.MAHoraIni = ini.readTime(s, u"MAHoraIni"_s, nowTime);
        c.MAFechaIni = ini.readDate(s, u"MAFechaIni"_s, nowDate);
        c.ActPorSenal = ini.readBool(s, u"ActPorSenal"_s, false);
        c.IncMet = ini.readInteger(s, u"IncMet"_s, 0);
        c.IncAct = ini.readInteger(s, u"IncAct"_s, 1);
        c.Ambar = ini.readInteger(s, u"Ambar"_s, 80);
        c.Verde = ini.readInteger(s, u"Verde"_s, 90);
        c.MANumCampos = clampCount(ini.readInteger(s, u"NumCampos"_s, 2), kMaxCampos);
        c.MANumRen = clampCount(ini.readInteger(s, u"NumRen"_s, 2), kMaxCampos);
        c.MANumCol = clampCount(ini.readInteger(s, u"NumCol"_s, 1), kMaxCampos);
        c.MetaDinam = ini.readInteger(s, u"MetaDinam"_s, 0);
        c.MetaMode = ini.readInteger(s, u"MetaMode"_s, 0);
        c.RljAddr = ini.readInteger(s, u"RljAddr"_s, 1);
        if (c.MANumCampos > 0) {
            for (int i = 1; i <= c.MANumCampos; ++i) {
                c.MANom[i] = ini.readString(s, "MANom"_L1 + num(i), "Campo "_L1 + num(i));
                c.MADig[i] = ini.readString(s, "MADig"_L1 + num(i), u"4"_s);
            }
            c.MANumTitMaxWidth = ini.readInteger(s, u"NumTitMaxWidth"_s, 15);
            c.MANumMaxWidth = ini.readInteger(s, u"NumMaxWidth"_s, 4);
        }
        for (int i = 1; i <= c.MANumRen; ++i)
            c.MANomRen[i] = ini.readString(s, "MANomRen"_L1 + num(i), "NomR"_L1 + num(i));
        if (c.MAs == 1) {
            for (int h = 0; h <= 23; ++h)
                c.Meta[h] = ini.readInteger(s, "Meta"_L1 + num(h), 0);
            readCiclos(ini, {}, c.Ciclo);
        } else if (c.MAs > 1) {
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
                readCiclos(ini, num(n), m.Ciclo);
            }
        }
    }

    if (c.has(elCont)) {
        const QString s = u"CONT"_s;
        c.MultiDSA = ini.readInteger(s, u"MultiDSA"_s, 1);
        c.ContAddr = ini.readInteger(s, u"Addr"_s, 1);
        c.Semaf = ini.readBool(s, u"Semaf"_s, false);
        c.Dig = ini.readInteger(s, u"Dig"_s, 4);
        c.ProgHr = ini.readBool(s, u"ProgHr"_s, false);
        if (c.MultiDSA == 1) {
            c.Valor = ini.readInteger(s, u"Valor"_s, 0);
            c.ValorContSec1 = ini.readInteger(s, u"ValorContSec1"_s, 1);
            c.ValorContSec2 = ini.readInteger(s, u"ValorContSec2"_s, 1);
            c.Ant = ini.readInteger(s, u"Ant"_s, 0);
            c.ContHrsMin = ini.readBool(s, u"ContHrsMin"_s, false);
            c.HrsMin = ini.readTime(s, u"HrsMin"_s, nowTime);
            c.HayAnt = ini.readBool(s, u"HayAnt"_s, false);
            c.ContTxt = ini.readString(s, u"ContTxt"_s, u"Contador Dias Sin Accidentes"_s);
            c.Cont1Txt = ini.readString(s, u"Cont1Txt"_s, u"Accidentes CON Incapacidad"_s);
            c.Cont2Txt = ini.readString(s, u"Cont2Txt"_s, u"Accidentes SIN Incapacidad"_s);
        } else if (c.MultiDSA >= 2 && c.MultiDSA <= kMaxDSA) {
            const QString ms = u"MULTICONT"_s;
            for (int i = 1; i <= c.MultiDSA; ++i) {
                DayCounter& d = c.DSA[i];
                d.Valor = ini.readInteger(ms, "Valor"_L1 + num(i), 0);
                d.Old = ini.readInteger(ms, "Old"_L1 + num(i), 0);
                d.Hasold = ini.readBool(ms, "Hasold"_L1 + num(i), false);
                d.Hashrsmin = ini.readBool(ms, "Hashrsmin"_L1 + num(i), false);
                d.Hrsmin = ini.readTime(ms, "Hrsmin"_L1 + num(i), nowTime);
                d.Txt = ini.readString(ms, "Txt"_L1 + num(i), "Contador DSA "_L1 + num(i));
            }
        }
    }

    if (c.has(elCrono)) {
        const QString s = u"CROTMR"_s;
        c.ProgreRegre = ini.readInteger(s, u"ProgreRegre"_s, 1);
        c.Colores = ini.readBool(s, u"Colores"_s, true);
        c.GoNeg = ini.readBool(s, u"GoNeg"_s, true);
        c.CroColor = ini.readInteger(s, u"Color"_s, 2);
        c.TimeVde = ini.readDateTime(s, u"TimeVde"_s, 0);
        c.TimeAma = ini.readDateTime(s, u"TimeAma"_s, 0);
        c.TimeRjo = ini.readDateTime(s, u"TimeRjo"_s, 0);
        c.TimeRegre = ini.readDateTime(s, u"TimeRegre"_s, 0);
    }

    {
        const QString s = u"COMM"_s;
        c.Interfase = ini.readInteger(s, u"Interfase"_s, 0);
        if (c.Interfase == 0) {
            c.puerto = ini.readInteger(s, u"puerto"_s, 0);
            c.bps = ini.readInteger(s, u"bps"_s, 2);
            c.grupo = ini.readInteger(s, u"grupo"_s, 0);
            c.ipa = u"0.0.0.0"_s;
            c.ippuerto = 10001;
            c.iptout = 1000;
        } else if (c.Interfase == 1 || c.Interfase == 2) {
            c.puerto = 0;
            c.bps = 2;
            c.grupo = 0;
            c.ipa = ini.readString(s, u"ipa"_s, u"0.0.0.0"_s);
            c.dhcp = ini.readBool(s, u"dhcp"_s, false);
            c.ippuerto = ini.readInteger(s, u"ippuerto"_s, 10001);
            c.iptout = ini.readInteger(s, u"iptout"_s, 1000);
            c.wifi = ini.readBool(s, u"wifi"_s, false);
            c.ssid = ini.readString(s, u"ssid"_s, u"KOVNET"_s);
            c.seg = ini.readInteger(s, u"seg"_s, 0);
            c.encrip = ini.readInteger(s, u"encrip"_s, 0);
        }
    }

    c.ModoDisplay = ini.readInteger(u"DISP"_s, u"ModoDisplay"_s, 0);
    if (c.ElemEL & elLed) {
        c.MuestraHora = ini.readBool(u"LEDDSPLY"_s, u"MuestraHora"_s, true);
        c.LedAddr = ini.readInteger(u"LEDDSPLY"_s, u"Addr"_s, 1);
    }

    if (c.has(elReloj)) {
        c.ElemER = DecodeElemER(ini.readInteger(u"VARADEX"_s, u"ElemER"_s, 0), c.RljAlfa);
        const QString s = u"RELOJ"_s;
        c.ModoReloj = ini.readInteger(s, u"ModoReloj"_s, 1);
        c.Tiempohora = ini.readInteger(s, u"Tiempohora"_s, 8);
        c.Tiempofecha = ini.readInteger(s, u"Tiempofecha"_s, 2);
        c.Tiempotemp = ini.readInteger(s, u"Tiempotemp"_s, 3);
        c.Ajsttemp = ini.readInteger(s, u"Ajsttemp"_s, -15);
        c.AutoSync = ini.readInteger(s, u"AutoSync"_s, 0);
        c.RateAutoSync = ini.readInteger(s, u"RateAutoSync"_s, 1);
        c.DiaAutoSync = ini.readInteger(s, u"DiaAutoSync"_s, 5);
        c.SemAutoSync = ini.readInteger(s, u"SemAutoSync"_s, 3);
        c.SyncDone = ini.readBool(s, u"SyncDone"_s, false);
        c.RljAddr = ini.readInteger(s, u"Addr"_s, 1);
        if (c.ElemER & erMulti) {
            const QString ms = u"RLJMULTI"_s;
            c.MultiNumero = clampCount(ini.readInteger(ms, u"Numero"_s, 2), kMaxZonas);
            c.RljAddr = ini.readInteger(ms, u"RljIniAdr"_s, 1);
            for (int i = 1; i <= c.MultiNumero; ++i) {
                c.Zona[i].N = ini.readString(ms, "N"_L1 + num(i), u"MEXICO"_s);
                c.Zona[i].R = ini.readString(ms, "R"_L1 + num(i), kDefaultZona);
            }
        }
        if (c.ElemER & erReuniones) {
            const QString rs = u"RLJREU"_s;
            const int n = qMin(ini.readInteger(rs, u"Numero"_s, 4), kMaxReuniones);
            for (int r = 1; r <= n; ++r) {
                Meeting& reu = c.Reunion[r];
                reu.Nom = ini.readString(rs, "Nom"_L1 + num(r), "Reunion "_L1 + num(r));
                reu.Hora = ini.readDateTime(rs, "Hora"_L1 + num(r), now);
                for (int k = 1; k <= kMaxTemas; ++k) {
                    const QString p = "R"_L1 + num(r);
                    reu.Temas[k].TemaNom = ini.readString(rs, p + "TemaNom"_L1 + num(k), "Tema "_L1 + num(k));
                    reu.Temas[k].TemaDur = ini.readInteger(rs, p + "TemaDur"_L1 + num(k), 0);
                }
            }
            c.ReuNumero = kMaxReuniones;
        }
        if (c.ElemER & erAlarmas) {
            const QString as = u"RLJALRM"_s;
            c.Tiempo = ini.readInteger(as, u"Tiempo"_s, 8);
            c.Mode = ini.readInteger(as, u"Mode"_s, 1);
            readAlarmas(ini, as, c, false);
        }
        if (c.ElemER & erAlarmasNw) {
            const QString as = u"RLJALRMNW"_s;
            c.Mode = ini.readInteger(as, u"Mode"_s, 1);
            readAlarmas(ini, as, c, true);
        }
    }
    c.AutoSyncInterval = 3600000;

    {
        const QString s = u"DIGGER"_s;
        c.DiggFile = ini.readString(s, u"DiggFile"_s, {});
        c.DiggAuto = ini.readBool(s, u"DiggAuto"_s, false);
        c.DiggTmrAuto = ini.readInteger(s, u"DiggTmrAuto"_s, 300000);
        c.DiggHoraIni = ini.readTime(s, u"DiggHoraIni"_s, nowTime);
        c.DiggFechaIni = ini.readDate(s, u"DiggFechaIni"_s, nowDate);
        c.DiggAgrega = ini.readBool(s, u"DiggAgrega"_s, true);
        c.DiggEstampa = ini.readBool(s, u"DiggEstampa"_s, true);
    }
    if (c.ElemES & esSemaf) c.SemafValor = ini.readInteger(u"SEMAF"_s, u"Valor"_s, 0);
}

void ReadBoardFile(BoardConfig& cfg, const QString& name, DateTimeValue now) {
    const QString fname = CompleteBoardName(PlainFileName(name));
    IniFile ini(cfg.BoardDir + fname);
    ReadBoardIni(cfg, ini, fname, now);
}

// ---- Board file writing ---------------------------------------------------------------------

void WriteBoardIni(const BoardConfig& c, IniFile& ini, const QString& fname) {
    {
        const QString s = u"VARADEX"_s;
        ini.writeInteger(s, u"Elem"_s, c.Elem);
        ini.writeInteger(s, u"ElemES"_s, c.ElemES & 0x1F);
        ini.writeInteger(s, u"ElemEL"_s, EncodeElemEL(c.ElemEL));
        ini.writeString(s, u"Nombre"_s, fname);
        ini.writeString(s, u"DisplNombre"_s, c.DisplNombre);
        ini.writeString(s, u"MacAddr"_s, c.MacAddr);
    }

    if (c.has(elAlfa)) {
        const QString s = u"ALFA"_s;
        ini.writeInteger(s, u"AlfaIniAdr"_s, c.AlfaIniAdr);
        ini.writeInteger(s, u"AnchoLinea"_s, c.AnchoLinea);
        ini.writeInteger(s, u"NumLineas"_s, c.NumLineas);
        ini.writeInteger(s, u"NumColumnas"_s, c.NumColumnas);
        for (int j = 1; j <= kMaxColumnas; ++j)
            ini.writeInteger(s, "AnchoCol"_L1 + num(j), c.AnchoCol[j]);
        for (int k = 1; k <= kMaxLineas; ++k)
            ini.writeInteger(u"COLORES"_s, "Color"_L1 + num(k), c.Color[k]);
        for (int k = 1; k <= kMaxLineas; ++k)
            ini.writeInteger(u"FONT"_s, "Font"_L1 + num(k), c.Font[k]);
    }

    if (c.has(elNum)) {
        const QString s = u"NUMENT"_s;
        ini.writeString(s, u"TitTab"_s, c.TitTab);
        ini.writeString(s, u"NumUsrFile"_s, c.NumUsrFile);
        ini.writeInteger(s, u"NumAutoRead"_s, c.NumAutoRead);
        ini.writeInteger(s, u"NumTmrAutoRd"_s, c.NumTmrAutoRd);
        ini.writeTime(s, u"NumHoraIni"_s, c.NumHoraIni);
        ini.writeDate(s, u"NumFechaIni"_s, c.NumFechaIni);
        ini.writeInteger(s, u"NumCampos"_s, c.NumCampos);
        ini.writeInteger(s, u"NumRen"_s, c.NumRen);
        ini.writeInteger(s, u"NumCol"_s, c.NumCol);
        ini.writeInteger(s, u"NomUsar"_s, c.NomUsar);
        ini.writeInteger(s, u"NumIniAdr"_s, c.NumIniAdr);
        ini.writeInteger(s, u"NumLimites"_s, c.NumLimites);
        const int campos = qMin(c.NumCampos, kMaxCampos);
        if (c.NumLimites != 0) {
            const QString ls = u"NUMLIM"_s;
            for (int i = 1; i <= campos; ++i) {
                ini.writeString(ls, "LimA"_L1 + num(i), c.LimA[i]);
                ini.writeString(ls, "LimB"_L1 + num(i), c.LimB[i]);
                ini.writeString(ls, "ModoDisp"_L1 + num(i), c.ModoDisp[i]);
                ini.writeInteger(ls, "LimTipo"_L1 + num(i), c.LimTipo[i]);
                ini.writeFloat(ls, "LimSR"_L1 + num(i), c.LimSR[i]);
                ini.writeFloat(ls, "LimSA"_L1 + num(i), c.LimSA[i]);
                ini.writeFloat(ls, "LimIA"_L1 + num(i), c.LimIA[i]);
                ini.writeFloat(ls, "LimIR"_L1 + num(i), c.LimIR[i]);
                ini.writeFloat(ls, "MaxVal"_L1 + num(i), c.MaxVal[i]);
                ini.writeInteger(ls, "Decim"_L1 + num(i), c.Decim[i]);
            }
        }
        if (campos > 0) {
            const QString cs = u"CAMPOSNUM"_s;
            for (int i = 1; i <= campos; ++i) {
                ini.writeString(cs, "CNom"_L1 + num(i), c.CNom[i]);
                ini.writeString(cs, "CDig"_L1 + num(i), c.CDig[i]);
            }
            ini.writeInteger(cs, u"NumTitMaxWidth"_s, c.NumTitMaxWidth);
            ini.writeInteger(cs, u"NumMaxWidth"_s, c.NumMaxWidth);
        }
        for (int i = 1; i <= qMin(c.NumRen, kMaxCampos); ++i)
            ini.writeString(u"NOMREN"_s, "NomRen"_L1 + num(i), c.NomRen[i]);
        for (int i = 1; i <= qMin(c.NumCol, kMaxCampos); ++i)
            ini.writeString(u"NOMCOL"_s, "NomCol"_L1 + num(i), c.NomCol[i]);
    }

    if (c.has(elMetAct)) {
        const QString s = u"METACT"_s;
        ini.writeInteger(s, u"MAs"_s, c.MAs);
        ini.writeString(s, u"MAUsrFile"_s, c.MAUsrFile);
        ini.writeInteger(s, u"MAAutoRead"_s, c.MAAutoRead);
        ini.writeInteger(s, u"MATmrAutoRd"_s, c.MATmrAutoRd);
        ini.writeTime(s, u"MAHoraIni"_s, c.MAHoraIni);
        ini.writeDate(s, u"MAFechaIni"_s, c.MAFechaIni);
        ini.writeBool(s, u"ActPorSenal"_s, c.ActPorSenal);
        ini.writeInteger(s, u"IncMet"_s, c.IncMet);
        ini.writeInteger(s, u"IncAct"_s, c.IncAct);
        ini.writeInteger(s, u"Ambar"_s, c.Ambar);
        ini.writeInteger(s, u"Verde"_s, c.Verde);
        ini.writeInteger(s, u"NumCampos"_s, c.MANumCampos);
        ini.writeInteger(s, u"NumRen"_s, c.MANumRen);
        ini.writeInteger(s, u"NumCol"_s, c.MANumCol);
        ini.writeInteger(s, u"MetaDinam"_s, c.MetaDinam);
        ini.writeInteger(s, u"MetaMode"_s, c.MetaMode);
        ini.writeInteger(s, u"RljAddr"_s, c.RljAddr);
        const int campos = qMin(c.MANumCampos, kMaxCampos);
        if (campos > 0) {
            for (int i = 1; i <= campos; ++i) {
                ini.writeString(s, "MANom"_L1 + num(i), c.MANom[i]);
                ini.writeString(s, "MADig"_L1 + num(i), c.MADig[i]);
            }
            ini.writeInteger(s, u"NumTitMaxWidth"_s, c.MANumTitMaxWidth);
            ini.writeInteger(s, u"NumMaxWidth"_s, c.MANumMaxWidth);
        }
        for (int i = 1; i <= qMin(c.MANumRen, kMaxCampos); ++i)
            ini.writeString(s, "MANomRen"_L1 + num(i), c.MANomRen[i]);
        if (c.MAs == 1) {
            for (int h = 0; h <= 23; ++h)
                ini.writeInteger(s, "Meta"_L1 + num(h), c.Meta[h]);
            writeCiclos(ini, {}, c.Ciclo);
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
                writeCiclos(ini, num(n), m.Ciclo);
            }
        }
    }

    if (c.has(elCont)) {
        const QString s = u"CONT"_s;
        ini.writeInteger(s, u"MultiDSA"_s, c.MultiDSA);
        ini.writeInteger(s, u"Addr"_s, c.ContAddr);
        ini.writeBool(s, u"Semaf"_s, c.Semaf);
        ini.writeInteger(s, u"Dig"_s, c.Dig);
        ini.writeBool(s, u"ProgHr"_s, c.ProgHr);
        if (c.MultiDSA == 1) {
            ini.writeInteger(s, u"Valor"_s, c.Valor);
            ini.writeInteger(s, u"ValorContSec1"_s, c.ValorContSec1);
            ini.writeInteger(s, u"ValorContSec2"_s, c.ValorContSec2);
            ini.writeInteger(s, u"Ant"_s, c.Ant);
            ini.writeBool(s, u"ContHrsMin"_s, c.ContHrsMin);
            ini.writeTime(s, u"HrsMin"_s, c.HrsMin);
            ini.writeBool(s, u"HayAnt"_s, c.HayAnt);
            ini.writeString(s, u"ContTxt"_s, c.ContTxt);
            ini.writeString(s, u"Cont1Txt"_s, c.Cont1Txt);
            ini.writeString(s, u"Cont2Txt"_s, c.Cont2Txt);
        } else if (c.MultiDSA >= 2 && c.MultiDSA <= kMaxDSA) {
            const QString ms = u"MULTICONT"_s;
            for (int i = 1; i <= c.MultiDSA; ++i) {
                const DayCounter& d = c.DSA[i];
                ini.writeInteger(ms, "Valor"_L1 + num(i), d.Valor);
                ini.writeInteger(ms, "Old"_L1 + num(i), d.Old);
                ini.writeBool(ms, "Hasold"_L1 + num(i), d.Hasold);
                ini.writeBool(ms, "Hashrsmin"_L1 + num(i), d.Hashrsmin);
                ini.writeTime(ms, "Hrsmin"_L1 + num(i), d.Hrsmin);
                ini.writeString(ms, "Txt"_L1 + num(i), d.Txt);
            }
        }
    }

    if (c.has(elCrono)) {
        const QString s = u"CROTMR"_s;
        ini.writeInteger(s, u"ProgreRegre"_s, c.ProgreRegre);
        ini.writeBool(s, u"Colores"_s, c.Colores);
        ini.writeBool(s, u"GoNeg"_s, c.GoNeg);
        ini.writeInteger(s, u"Color"_s, c.CroColor);
        ini.writeDateTime(s, u"TimeVde"_s, c.TimeVde);
        ini.writeDateTime(s, u"TimeAma"_s, c.TimeAma);
        ini.writeDateTime(s, u"TimeRjo"_s, c.TimeRjo);
        ini.writeDateTime(s, u"TimeRegre"_s, c.TimeRegre);
    }

    {
        const QString s = u"COMM"_s;
        ini.writeInteger(s, u"Interfase"_s, c.Interfase);
        if (c.Interfase == 0) {
            for (const char* k : {"ipa", "dhcp", "ippuerto", "iptout", "wifi", "ssid"})
                ini.deleteKey(s, QLatin1StringView(k));
            ini.writeInteger(s, u"puerto"_s, c.puerto);
            ini.writeInteger(s, u"bps"_s, c.bps);
            ini.writeInteger(s, u"grupo"_s, c.grupo);
        } else if (c.Interfase == 1 || c.Interfase == 2) {
            for (const char* k : {"puerto", "bps", "grupo"})
                ini.deleteKey(s, QLatin1StringView(k));
            ini.writeString(s, u"ipa"_s, c.ipa);
            ini.writeBool(s, u"dhcp"_s, c.dhcp);
            ini.writeInteger(s, u"ippuerto"_s, c.ippuerto);
            ini.writeInteger(s, u"iptout"_s, c.iptout);
            ini.writeBool(s, u"wifi"_s, c.wifi);
            ini.writeString(s, u"ssid"_s, c.ssid);
            ini.writeInteger(s, u"seg"_s, c.seg);
            ini.writeInteger(s, u"encrip"_s, c.encrip);
        }
        ini.writeInteger(u"DISP"_s, u"ModoDisplay"_s, c.ModoDisplay);
        if (c.ElemEL & elLed) {
            ini.writeBool(u"LEDDSPLY"_s, u"MuestraHora"_s, c.MuestraHora);
            ini.writeInteger(u"LEDDSPLY"_s, u"Addr"_s, c.LedAddr);
        }
    }

    if (c.has(elReloj)) {
        ini.writeInteger(u"VARADEX"_s, u"ElemER"_s, EncodeElemER(c.ElemER));
        const QString s = u"RELOJ"_s;
        ini.writeInteger(s, u"ModoReloj"_s, c.ModoReloj);
        ini.writeInteger(s, u"Tiempohora"_s, c.Tiempohora);
        ini.writeInteger(s, u"Tiempofecha"_s, c.Tiempofecha);
        ini.writeInteger(s, u"Tiempotemp"_s, c.Tiempotemp);
        ini.writeInteger(s, u"Ajsttemp"_s, c.Ajsttemp);
        ini.writeInteger(s, u"AutoSync"_s, c.AutoSync);
        ini.writeInteger(s, u"RateAutoSync"_s, c.RateAutoSync);
        ini.writeInteger(s, u"DiaAutoSync"_s, c.DiaAutoSync);
        ini.writeInteger(s, u"SemAutoSync"_s, c.SemAutoSync);
        ini.writeBool(s, u"SyncDone"_s, c.SyncDone);
        ini.writeInteger(s, u"Addr"_s, c.RljAddr);
        if (c.ElemER & erReuniones) {
            const QString rs = u"RLJREU"_s;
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
        if (c.ElemER & erMulti) {
            const QString ms = u"RLJMULTI"_s;
            ini.writeInteger(ms, u"Numero"_s, c.MultiNumero);
            ini.writeInteger(ms, u"RljIniAdr"_s, c.RljAddr);
            for (int i = 1; i <= qMin(c.MultiNumero, kMaxZonas); ++i) {
                ini.writeString(ms, "N"_L1 + num(i), c.Zona[i].N);
                ini.writeString(ms, "R"_L1 + num(i), c.Zona[i].R);
            }
        }
        if (c.ElemER & erAlarmas) {
            const QString as = u"RLJALRM"_s;
            ini.eraseSection(as);
            ini.writeInteger(as, u"Tiempo"_s, c.Tiempo);
            ini.writeInteger(as, u"Mode"_s, c.Mode);
            for (int i = 1; i <= kMaxAlarmas; ++i) {
                const Alarm& a = c.Alarma[i];
                if (a.isEmpty()) continue;
                ini.writeString(as, "Nom"_L1 + num(i), a.Nom);
                ini.writeDateTime(as, "Alrm"_L1 + num(i), a.Alrm);
                ini.writeInteger(as, "Dias"_L1 + num(i), a.Dias);
            }
        }
        if (c.ElemER & erAlarmasNw) {
            const QString as = u"RLJALRMNW"_s;
            ini.eraseSection(as);
            // The section-level output is kept so that it survives a save.
            ini.writeInteger(as, u"Mode"_s, c.Mode);
            for (int i = 1; i <= kMaxAlarmas; ++i) {
                const Alarm& a = c.Alarma[i];
                if (a.isEmpty()) continue;
                ini.writeString(as, "Nom"_L1 + num(i), a.Nom);
                ini.writeDateTime(as, "Alrm"_L1 + num(i), a.Alrm);
                ini.writeInteger(as, "Dias"_L1 + num(i), a.Dias);
                ini.writeInteger(as, "Tiempo"_L1 + num(i), a.Tiempo);
                ini.writeInteger(as, "Mode"_L1 + num(i), a.Mode);
            }
        }
    }

    {
        const QString s = u"DIGGER"_s;
        ini.writeString(s, u"DiggFile"_s, c.DiggFile);
        ini.writeBool(s, u"DiggAuto"_s, c.DiggAuto);
        ini.writeInteger(s, u"DiggTmrAuto"_s, c.DiggTmrAuto);
        ini.writeTime(s, u"DiggHoraIni"_s, c.DiggHoraIni);
        ini.writeDate(s, u"DiggFechaIni"_s, c.DiggFechaIni);
        ini.writeBool(s, u"DiggAgrega"_s, c.DiggAgrega);
        ini.writeBool(s, u"DiggEstampa"_s, c.DiggEstampa);
    }
    if (c.ElemES & esSemaf) ini.writeInteger(u"SEMAF"_s, u"Valor"_s, c.SemafValor);
}

void WriteBoardFile(const BoardConfig& cfg, const QString& name) {
    const QString fname = CompleteBoardName(PlainFileName(name));
    IniFile ini(cfg.BoardDir + fname);
    WriteBoardIni(cfg, ini, fname);
    ini.save();
}
