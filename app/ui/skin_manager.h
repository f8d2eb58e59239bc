#pragma once
// ChangeStyle: puts a look (a Qt style, palette, style sheet and ribbon colours read
// from <name>.skinres) in force for the whole program. A look that cannot be found or
// read leaves the current one as it is.

#include "app/core/skin_file.h"

#include <QObject>
#include <QPalette>
#include <QString>

#include <optional>

namespace velmora {

class SkinManager : public QObject {
    Q_OBJECT
public:
    explicit SkinManager(QObject* parent = nullptr);

    // True when the look was found and applied.
    bool apply(const QString& dataFolder, const QString& name);
    // The look in force ("" while the program's own is).
    QString current() const { return m_current; }
    const std::optional<SkinDefinition>& definition() const { return m_skin; }

Q_SIGNALS:
    void changed(const SkinDefinition& skin);

private:
    QString m_initialStyle;
    QString m_current;
    std::optional<SkinDefinition> m_skin;
};

} // namespace velmora
