#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <map>

namespace korva::app {

/// Translations of the component suite's own built-in texts (grid menus, dialog buttons), loaded
/// from an INI file: one section per language index ("[1]", "[2]", ...), each line "key=text" (UTF-8).
class Localizer {
public:
    Localizer() = default;
    ~Localizer();
    Localizer(const Localizer&) = delete;
    Localizer& operator=(const Localizer&) = delete;

    /// Reads the file; false (nothing loaded) when it is missing or unreadable.
    bool loadFromFile(const QString& path);
    /// Language indexes found in the file, in file order.
    QList<int> languages() const;
    int language() const { return m_language; }
    void setLanguage(int index) { m_language = index; }
    bool active() const { return m_active; }
    /// An active localizer answers text() for the whole process (see translate()).
    void setActive(bool active);

    /// The text of key in the selected language; defaultText when inactive or unknown.
    QString text(const QString& key, const QString& defaultText) const;
    /// text() of the active localizer, or defaultText when none is active.
    static QString translate(const QString& key, const QString& defaultText);

private:
    std::map<int, QHash<QString, QString>> m_texts;
    QList<int> m_order;
    int m_language = 1;
    bool m_active = false;
};

} // namespace korva::app
