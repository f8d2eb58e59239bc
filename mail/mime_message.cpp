/*
 * Builds the SMTP envelope and the MIME bytes of an OutgoingMail with GMime. prepareMail validates
 * the sender, merges To, CC and BCC into one recipient list, and writes only From, To and CC as
 * headers. The body is one text part, or a plain-plus-HTML alternative, and attachments wrap it in
 * multipart/mixed. GRef ties held GMime objects to scope, so early returns release them.
 */
#include "mail/mime_message.h"

#include "data/localization/shown_text.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QSet>
#include <QTextDocumentFragment>

#include <gmime/gmime.h>

#include <mutex>

namespace velmora::mail {

namespace {

void initGMime()
{
    // std::call_once keeps the single g_mime_init call right even when mails are prepared from
    // several threads.
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

// Owns a GObject reference.
template <class T>
struct GRef {
    T* p = nullptr;
    explicit GRef(T* object) : p(object) {}
    ~GRef()
    {
        if (p)
            g_object_unref(p);
    }
    // Copying is deleted so two GRefs never unref the same object.
    GRef(const GRef&) = delete;
    GRef& operator=(const GRef&) = delete;
    GMimeObject* object() const { return GMIME_OBJECT(p); }
};

QByteArray utf8(const QString& s) { return s.toUtf8(); }

// A header text on one line: a line break in a subject would end the header.
QString oneLine(const QString& s)
{
    QString out = s;
    out.replace(QLatin1String("\r\n"), QLatin1String(" "));
    out.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return out;
}

void addMailboxes(GMimeMessage* message, GMimeAddressType type, const QList<Mailbox>& boxes)
{
    for (const Mailbox& box : boxes)
        g_mime_message_add_mailbox(message, type, box.name.isEmpty() ? nullptr : utf8(oneLine(box.name)).constData(),
                                   utf8(box.address).constData());
}

// Always UTF-8: an HTML body declares UTF-8 in its META tag (the compose window
// writes it so), and the part's charset must not say otherwise.
GMimeObject* textPart(const char* subtype, const QString& text)
{
    const QByteArray bytes = utf8(text);
    GMimeTextPart* part = g_mime_text_part_new_with_subtype(subtype);
    GMimeStream* stream = g_mime_stream_mem_new_with_buffer(bytes.constData(), size_t(bytes.size()));
    GMimeDataWrapper* wrapper = g_mime_data_wrapper_new_with_stream(stream, GMIME_CONTENT_ENCODING_DEFAULT);
    g_mime_part_set_content(GMIME_PART(part), wrapper);
    g_object_unref(wrapper);
    g_object_unref(stream);
    g_mime_object_set_content_type_parameter(GMIME_OBJECT(part), "charset", "utf-8");
    g_mime_part_set_content_encoding(GMIME_PART(part),
                                     g_mime_part_get_best_content_encoding(GMIME_PART(part), GMIME_ENCODING_CONSTRAINT_7BIT));
    return GMIME_OBJECT(part);
}

Result<GMimeObject*> attachmentPart(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Error(VTEXT("No se puede leer el archivo adjunto %1."), {path}, file.errorString());
    const QByteArray content = file.readAll();
    // A read error after a successful open is checked too, so a file that fails midway is still
    // refused.
    if (file.error() != QFileDevice::NoError)
        return Error(VTEXT("No se puede leer el archivo adjunto %1."), {path}, file.errorString());
    // The type is judged from the name and the bytes together, and its "type/subtype" text is
    // split at the slash for GMime.
    const QString mime = QMimeDatabase().mimeTypeForFileNameAndData(path, content).name();
    const qsizetype slash = mime.indexOf(QLatin1Char('/'));
    GMimePart* part = g_mime_part_new_with_type(utf8(mime.left(slash)).constData(), utf8(mime.mid(slash + 1)).constData());
    g_mime_part_set_filename(part, utf8(QFileInfo(path).fileName()).constData());
    GMimeStream* stream = g_mime_stream_mem_new_with_buffer(content.constData(), size_t(content.size()));
    GMimeDataWrapper* wrapper = g_mime_data_wrapper_new_with_stream(stream, GMIME_CONTENT_ENCODING_DEFAULT);
    g_mime_part_set_content(part, wrapper);
    g_object_unref(wrapper);
    g_object_unref(stream);
    g_mime_part_set_content_encoding(part, GMIME_CONTENT_ENCODING_BASE64);
    return GMIME_OBJECT(part);
}

QString domainOf(const QString& address)
{
    const QString domain = address.mid(address.lastIndexOf(QLatin1Char('@')) + 1);
    return domain.isEmpty() ? QStringLiteral("localhost") : domain;
}

} // namespace

QString plainTextOfHtml(const QString& html)
{
    QString source = html;
    // Neither the title nor scripts and styles are text the reader sees.
    static const QRegularExpression hidden(QStringLiteral("<(head|script|style)\\b.*?</\\1\\s*>"),
                                           QRegularExpression::CaseInsensitiveOption
                                               | QRegularExpression::DotMatchesEverythingOption);
    source.remove(hidden);
    // The fragment's plain text has entities decoded; the replacements then map non-breaking
    // spaces and Unicode line and paragraph separators to plain ones.
    QString text = QTextDocumentFragment::fromHtml(source).toPlainText();
    text.replace(QChar::Nbsp, QLatin1Char(' '));
    text.replace(QChar::LineSeparator, QLatin1Char('\n')).replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text.trimmed();
}

Result<PreparedMail> prepareMail(const OutgoingMail& mail, const QDateTime& date)
{
    initGMime();
    PreparedMail prepared;
    if (!isValidAddress(mail.fromAddress))
        return Error(VTEXT("La dirección de correo «%1» no es válida."), {mail.fromAddress});
    prepared.sender = mail.fromAddress;

    Result<QList<Mailbox>> to = parseAddressList(mail.to);
    if (!to)
        return to.error();
    Result<QList<Mailbox>> cc = parseAddressList(mail.cc);
    if (!cc)
        return cc.error();
    Result<QList<Mailbox>> bcc = parseAddressList(mail.bcc);
    if (!bcc)
        return bcc.error();
    QSet<QString> seen;
    for (const QList<Mailbox>* list : {&*to, &*cc, &*bcc})
        for (const Mailbox& box : *list)
            if (!seen.contains(box.address.toLower())) {
                seen.insert(box.address.toLower());
                prepared.recipients << box.address;
            }
    // Empty lists parse to no mailboxes, so a mail with no recipient is refused here.
    if (prepared.recipients.isEmpty())
        return Error(VTEXT("El correo no tiene destinatarios."));

    GRef<GMimeMessage> message(g_mime_message_new(TRUE));
    g_mime_message_add_mailbox(message.p, GMIME_ADDRESS_TYPE_FROM,
                               mail.fromName.isEmpty() ? nullptr : utf8(oneLine(mail.fromName)).constData(),
                               utf8(mail.fromAddress).constData());
    addMailboxes(message.p, GMIME_ADDRESS_TYPE_TO, *to);
    addMailboxes(message.p, GMIME_ADDRESS_TYPE_CC, *cc);
    g_mime_message_set_subject(message.p, utf8(oneLine(mail.subject)).constData(), "utf-8");
    // GLib takes whole seconds and the local zone, so any sub-second part of date is dropped.
    GDateTime* when = g_date_time_new_from_unix_local(date.toSecsSinceEpoch());
    g_mime_message_set_date(message.p, when);
    g_date_time_unref(when);
    char* id = g_mime_utils_generate_message_id(utf8(domainOf(mail.fromAddress)).constData());
    g_mime_message_set_message_id(message.p, id);
    g_free(id);
    // High writes X-Priority 1 and Low writes 5; Normal writes no header.
    if (mail.priority != MailPriority::Normal)
        g_mime_object_set_header(message.object(), "X-Priority", mail.priority == MailPriority::High ? "1" : "5", nullptr);
    if (mail.readReceipt)
        g_mime_object_set_header(message.object(), "Disposition-Notification-To",
                                 utf8(QLatin1Char('<') + mail.fromAddress + QLatin1Char('>')).constData(), nullptr);

    GMimeObject* body = nullptr;
    if (sendsAsHtml(mail.body)) {
        // Plain comes first, as readers show the last alternative they support, which here is the
        // HTML.
        GMimeMultipart* alternative = g_mime_multipart_new_with_subtype("alternative");
        GMimeObject* plain = textPart("plain", plainTextOfHtml(mail.body));
        GMimeObject* html = textPart("html", mail.body);
        g_mime_multipart_add(alternative, plain);
        g_mime_multipart_add(alternative, html);
        // multipart_add keeps its own reference, so dropping the creation references leaves the
        // multipart as sole owner.
        g_object_unref(plain);
        g_object_unref(html);
        body = GMIME_OBJECT(alternative);
    } else {
        body = textPart("plain", mail.body);
    }
    GRef<GMimeObject> root(body);
    QStringList files;
    for (const QString& f : mail.attachments)
        if (!f.trimmed().isEmpty())
            files << f.trimmed();
    if (!files.isEmpty()) {
        GMimeMultipart* mixed = g_mime_multipart_new_with_subtype("mixed");
        g_mime_multipart_add(mixed, body);
        // mixed now holds its own reference to body, so root drops the old one and takes over
        // mixed. An attachment that fails then releases mixed and everything in it on return.
        g_object_unref(root.p);
        root.p = GMIME_OBJECT(mixed);
        for (const QString& file : files) {
            Result<GMimeObject*> part = attachmentPart(file);
            if (!part)
                return part.error();
            g_mime_multipart_add(mixed, *part);
            g_object_unref(*part);
        }
    }
    // The message takes its own reference, and root's GRef still releases the local one on return.
    g_mime_message_set_mime_part(message.p, root.p);

    GMimeFormatOptions* options = g_mime_format_options_clone(nullptr);
    g_mime_format_options_set_newline_format(options, GMIME_NEWLINE_FORMAT_DOS);
    GRef<GMimeStream> stream(g_mime_stream_mem_new());
    g_mime_object_write_to_stream(message.object(), options, stream.p);
    g_mime_format_options_free(options);
    GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream.p));
    // QByteArray copies the bytes here, before the stream's GRef destroys the array on return.
    prepared.data = QByteArray(reinterpret_cast<const char*>(bytes->data), qsizetype(bytes->len));
    return prepared;
}

} // namespace velmora::mail
