/*
 * Checks and encodes the parts of a PO e-mail before it is sent. MessageProblem tests the subject,
 * then the sender, then each recipient with HoldsLineBreak and IsMailAddress, and returns only the
 * first problem it finds. ComposeBody builds the CR LF body. AttachmentName replaces characters
 * that could break a header, and AttachmentDisposition and EncodedHeaderText give ASCII-only
 * header forms for non-ASCII names and values.
 */
#include "MailMessage.h"

#include <QRegularExpression>

#include <cctype>

bool IsMailAddress(const QString& address) {
    // Letters, digits and the usual punctuation of a local part; a domain of labels. Quoted local
    // parts and addresses with comments are not for a PO.
    static const QRegularExpression shape(QStringLiteral(
        R"(^[A-Za-z0-9!#$%&'*+/=?^_`{|}~.-]{1,64}@[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?(?:\.[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*$)"));
    return address.size() <= 254 && shape.match(address).hasMatch() && !address.startsWith(QLatin1Char('.')) &&
           !address.contains(QLatin1String(".."));
}

bool HoldsLineBreak(const QString& text) {
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

QString MessageProblem(const MailMessage& message) {
    const auto lineBreak = [](const QString& what, const QString& value) {
        QString shown = value;
        shown.replace(QLatin1Char('\r'), QStringLiteral("\\r")).replace(QLatin1Char('\n'), QStringLiteral("\\n"));
        return what + QStringLiteral(" holds a line break and cannot be used: ") + shown;
    };
    const auto badShape = [](const QString& what, const QString& value) {
        return what + QStringLiteral(" is not a valid email address: \"") + value + QLatin1Char('"');
    };
    // Line breaks are tested before shape, so the user sees the break itself, escaped as \r or \n,
    // rather than an invalid-address message.
    if (HoldsLineBreak(message.subject))
        return lineBreak(QStringLiteral("The subject"), message.subject);
    if (HoldsLineBreak(message.from))
        return lineBreak(QStringLiteral("Your email address"), message.from);
    if (!IsMailAddress(message.from))
        return badShape(QStringLiteral("Your email address"), message.from);
    if (message.to.isEmpty())
        return QStringLiteral("There were no addresses specified to send this to.");
    for (const QString& to : message.to) {
        if (HoldsLineBreak(to))
            return lineBreak(QStringLiteral("The address to send to"), to);
        if (!IsMailAddress(to))
            return badShape(QStringLiteral("The address to send to"), to);
    }
    return QString();
}

QString ComposeBody(const QString& bodyText, const QString& name, const QString& companyCaption,
                    const QString& address) {
    const QString text = bodyText.isEmpty()
                             ? QStringLiteral("Please process the attached PO file from the Halvorn Pricing program.")
                             : bodyText;
    const QString crlf = QStringLiteral("\r\n");
    return text + crlf + crlf + name + crlf + QStringLiteral("Company: ") + companyCaption + crlf + address;
}

QString AttachmentName(const QString& fileName) {
    QString name;
    // Control characters below 0x20, DEL, the double quote and the backslash each become "_",
    // keeping the length. So "a\"b.qpo" is sent as "a_b.qpo", and non-ASCII characters are kept.
    for (const QChar c : fileName)
        name += c.unicode() < 0x20 || c == QLatin1Char('"') || c == QLatin1Char('\\') || c.unicode() == 0x7f
                    ? QLatin1Char('_')
                    : c;
    return name.isEmpty() ? QStringLiteral("PO.QPO") : name;
}

std::optional<QByteArray> AttachmentDisposition(const QString& fileName) {
    const QString name = AttachmentName(fileName);
    bool ascii = true;
    for (const QChar c : name)
        ascii = ascii && c.unicode() < 0x7f;
    if (ascii)
        return std::nullopt;
    // A server without SMTPUTF8 takes only ASCII in headers: the name goes as UTF-8 in percent
    // form (mail programs prefer a plain parameter beside it, so there is none).
    QByteArray encoded;
    const QByteArray utf8 = name.toUtf8();
    for (const char byte : utf8) {
        const auto b = static_cast<unsigned char>(byte);
        // Letters, digits and the listed punctuation pass through; every other UTF-8 byte becomes
        // %XX in upper-case hex, so "é" (bytes C3 A9) becomes "%C3%A9".
        if (std::isalnum(b) != 0 || QByteArrayView("!#$&+-.^_`|~").contains(char(b)))
            encoded += char(b);
        else
            encoded += '%' + QByteArray::number(b, 16).toUpper().rightJustified(2, '0');
    }
    return "Content-Disposition: attachment; filename*=UTF-8''" + encoded;
}

QByteArray EncodedHeaderText(const QString& text) {
    bool plain = true;
    for (const QChar c : text)
        plain = plain && c.unicode() >= 0x20 && c.unicode() < 0x7f;
    if (plain)
        return text.toLatin1();
    return "=?UTF-8?B?" + text.toUtf8().toBase64() + "?=";
}
