#pragma once
// The decisions of the compose window that do not need the window: which editor a body
// opens in, the META tag an HTML body is loaded with, the attachment list, the two
// importance toggles, the HTML source view.

#include "mail/outgoing_mail.h"

#include <QString>

#include <optional>

namespace velmora::mail {

// A body opens in the HTML editor when its upper-cased text contains "<HTML";
// otherwise in the plain-text editor.
bool opensAsHtml(const QString& body);

// `html` with every "<META ...>" tag replaced by the UTF-8 content-type META: the
// editor is given UTF-8, whatever charset the text declared before.
QString withUtf8Meta(const QString& html);

// The ";" attachment list with `path` appended.
QString appendAttachment(const QString& list, const QString& path);

// "Importancia alta" and "Baja importancia": either, or neither, never both.
class ImportanceToggles {
public:
    explicit ImportanceToggles(bool high = false) : m_high(high) {}
    void setHigh(bool on);
    void setLow(bool on);
    bool high() const { return m_high; }
    bool low() const { return m_low; }
    MailPriority priority() const;

private:
    bool m_high = false;
    bool m_low = false;
};

// "Código HTML": entering it shows the editor's markup in the source memo; going back
// to the editor loads the memo's text only when the user changed it, so an untouched
// source never reloads (and never loses the editor's undo history).
class HtmlSourceView {
public:
    void enter(const QString& editorHtml) { m_shown = editorHtml; }
    // The text to load into the editor on leaving, if any.
    std::optional<QString> leave(const QString& memoText) const;

private:
    QString m_shown;
};

} // namespace velmora::mail
