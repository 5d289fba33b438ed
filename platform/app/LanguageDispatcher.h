#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTranslator>
#include <array>
#include <memory>

namespace korva::app {

/// The one language switch of the library. Languages are 1-based: 1 Portuguese (the source texts),
/// 2 Spanish, 3 English. Switching installs the language's Qt translator, so every open widget gets
/// QEvent::LanguageChange and retranslates; an index outside 1..3 is kept and shows Portuguese. Qt's
/// own texts (standard buttons) follow through Qt's translation of the language.
class LanguageDispatcher : public QObject {
    Q_OBJECT
public:
    explicit LanguageDispatcher(QObject* parent = nullptr);
    ~LanguageDispatcher() override;

    int activeLanguage() const { return m_active; }
    void setActiveLanguage(int language);
    int numOfLanguages() const { return 3; }
    /// "Portuguese", "Spanish", "English".
    QStringList langNames() const;
    /// Name of the active language; Portuguese outside 1..3.
    QString language() const;

    /// The compiled translation of a language; defaults ":/i18n/korva_es.qm" and ":/i18n/korva_en.qm".
    QString translationFile(int language) const;
    void setTranslationFile(int language, const QString& path);
    /// The translator of a language when installed and loaded (nullptr for Portuguese).
    const QTranslator* translator() const { return m_translator.get(); }

signals:
    void languageChanged(int language);

private:
    void installTranslator();
    void installQtTranslator();

    int m_active = 1;
    std::array<QString, 3> m_files;
    std::unique_ptr<QTranslator> m_translator;
    std::unique_ptr<QTranslator> m_qtTranslator;
};

} // namespace korva::app
