// Arbitrary bytes as a message read from the mailbox.
#include "core/mail/Mail.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Mail::MailMessage m =
        Mail::ParseMessage(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    MailServerSettings s;
    s.mailbox = QStringLiteral("buzon@planta.test");
    (void)Mail::LastFromMailbox({m}, s);
    return 0;
}
