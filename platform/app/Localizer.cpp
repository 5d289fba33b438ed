/*
 * Parses translations into one key table per language index and answers lookups from the selected
 * table, falling back to the caller's default. Loading, selecting a language and activating are
 * separate steps, and a lookup finds a translation only after all three. The static lookup goes
 * through a process-wide pointer to the instance activated last, cleared when that instance is
 * deactivated or destroyed.
 */
#include "Localizer.h"

#include <QFile>

namespace korva::app {

namespace {
const Localizer* g_active = nullptr;
} // namespace

Localizer::~Localizer() {
    if (g_active == this)
        g_active = nullptr;
}

bool Localizer::loadFromFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    m_texts.clear();
    m_order.clear();
    QHash<QString, QString>* section = nullptr;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            bool ok = false;
            const int index = line.mid(1, line.size() - 2).trimmed().toInt(&ok);
            // "[2]" selects table 2. A header that is not a number leaves no section, so its lines
            // are skipped until the next numeric header.
            section = ok ? &m_texts[index] : nullptr;
            if (ok && !m_order.contains(index))
                m_order.append(index);
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // Splits at the first '=': "a=b=c" stores "b=c" under "a".
        if (section && eq > 0)
            section->insert(line.left(eq).trimmed(), line.mid(eq + 1));
    }
    return true;
}

QList<int> Localizer::languages() const {
    return m_order;
}

void Localizer::setActive(bool active) {
    m_active = active;
    if (active)
        g_active = this;
    else if (g_active == this)
        g_active = nullptr;
}

QString Localizer::text(const QString& key, const QString& defaultText) const {
    if (!m_active)
        return defaultText;
    const auto section = m_texts.find(m_language);
    if (section == m_texts.end())
        return defaultText;
    return section->second.value(key, defaultText);
}

QString Localizer::translate(const QString& key, const QString& defaultText) {
    return g_active ? g_active->text(key, defaultText) : defaultText;
}

} // namespace korva::app
