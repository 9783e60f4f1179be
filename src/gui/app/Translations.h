#pragma once
class QCoreApplication;
class QTranslator;

namespace Translations {
// Qt's own texts (file dialogs, message box buttons, "Cancel") in Spanish, from the translations
// Qt ships; null when they are not installed, and the program goes on with Qt's English ones.
QTranslator* InstallSpanish(QCoreApplication& app);
} // namespace Translations
