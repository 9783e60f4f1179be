// Arbitrary bytes as a values file and a texts file, then the values through the frames that
// carry them: reading never crashes, and a value either converts or is reported.
#include "core/QuorvelError.h"
#include "core/board/ValuesFiles.h"
#include "core/protocol/Frames.h"

#include <QFile>
#include <QTemporaryFile>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryFile file;
    if (!file.isOpen() && !file.open()) return 0;
    file.resize(0);
    file.seek(0);
    file.write(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    file.flush();
    const auto values = ValuesFiles::ReadValuesFile(file.fileName(), 50);
    (void)ValuesFiles::ReadTextLines(file.fileName());
    if (!values) return 0;
    BoardConfig c;
    c.NumCampos = static_cast<int>(qMin<qsizetype>(values->size(), 50));
    c.NumRen = c.NumCampos, c.NumCol = 1, c.NumLimites = 2, c.NumIniAdr = 1;
    for (int i = 1; i <= c.NumCampos; ++i) {
        c.CDig[i] = QStringLiteral("4");
        c.LimTipo[i] = 6;
    }
    QStringList cells;
    for (const QString& v : *values) {
        QString cell = ValuesFiles::NumCellText(v, 4);
        cells << Frames::CollectNumValue(cell);
    }
    try {
        (void)Frames::AllFieldsFrame(c, cells);
        for (int i = 1; i <= c.NumCampos; ++i)
            (void)Frames::FieldFrame(c, i, cells.value(i - 1));
    } catch (const QuorvelError&) {
    }
    return 0;
}
