#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// One e-mail with a plain text body and one attached file.
struct MailMessage {
    QString from;   // the sender's address
    QStringList to; // the recipients' addresses, in order
    QString subject;
    QString body;           // CR LF line ends
    QString attachmentName; // the file's name as the recipient sees it
    QByteArray attachment;  // the file's bytes
};

// True for an address of the usual shape: one "@", a local part and a domain of letters, digits,
// dots and hyphens, and nothing that could end a header line or smuggle a second address in.
bool IsMailAddress(const QString& address);

// True when the text holds a CR or an LF: such a value would end a header line and start another.
bool HoldsLineBreak(const QString& text);

// The reason the message cannot be sent as it is (a header value with a line break, an address
// of the wrong shape, no recipient), checked before any connection is made; empty when it is
// fine. A refused value is named so that the user can find it.
QString MessageProblem(const MailMessage& message);

// The body the branch receives: the text (or, when it is empty, a request to process the
// attached file), an empty line, then the sender's name, company and address.
QString ComposeBody(const QString& bodyText, const QString& name, const QString& companyCaption,
                    const QString& address);

// The attachment's name as it is sent: the file name without characters that would end or
// break the header that carries it.
QString AttachmentName(const QString& fileName);

// The attachment's whole Content-Disposition header when its name is not plain ASCII: the name
// encoded as RFC 2231 says (filename*=UTF-8''...). Nothing for a plain
// name, which goes as it is.
std::optional<QByteArray> AttachmentDisposition(const QString& fileName);

// A header value in RFC 2047 encoding when it is not plain ASCII.
QByteArray EncodedHeaderText(const QString& text);
