#pragma once
// The interface language applied to Qt itself: the texts Qt draws on its own (standard
// buttons, file and colour dialogs, the calendar's month and day names) come from
// Qt's translations for that language, and the default locale, which numbers and
// dates are written in, is the language's, whatever the system's locale is. Applied
// when made and again whenever the data module's language changes.

#include <QLocale>
#include <QObject>
#include <QString>

class QTranslator;

namespace velmora {

class DataModuleMain;

class InterfaceLanguage : public QObject {
    Q_OBJECT
public:
    explicit InterfaceLanguage(DataModuleMain& dm, QObject* parent = nullptr);
    ~InterfaceLanguage() override;

    // `language` is an interface language by either of its names ("Español", "中文",
    // "Chinese"); one the program does not know leaves everything as it is.
    void apply(const QString& language);

    // The locale of an interface language; the C locale for a name the program does not know.
    static QLocale localeFor(const QString& language);
    // The folder of Qt's own translations.
    static QString qtTranslationsFolder();

private:
    QTranslator* m_translator = nullptr;
};

} // namespace velmora
