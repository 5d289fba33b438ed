#pragma once
// The search box above the log grid: finds a text inside what the listed entries sent and received,
// their messages and additional information, and their items' files and messages. The database
// searches (the text is a bound parameter) and answers only the identifiers found, so a period of a
// million entries is searched where the data lives, without reading its payloads into the window.
#include <QWidget>

#include <vector>

class QLabel;
class QLineEdit;

namespace korva::db {
class Query;
}

namespace korva::console {

/// The SQL finding the resource's entries between :data_ini and :data_fim whose texts contain
/// :texto (upper case).
QStringList selectPesquisaConteudo();

class LogPayloadSearch : public QWidget {
    Q_OBJECT
public:
    /// Longest text searched.
    static constexpr int MaxTexto = 200;

    explicit LogPayloadSearch(QWidget* parent = nullptr);

    QLineEdit* caixa() const { return m_caixa; }
    QLabel* resultado() const { return m_resultado; }
    /// Searches the entries `log` lists (its resource and period parameters) for the box's text; an
    /// empty box finds everything.
    void pesquisa(const db::Query& log);
    /// Something is being searched for.
    bool ativa() const { return m_ativa; }
    /// The entry was found (always true while no search is active).
    bool encontrada(qint64 idLog) const;
    int encontradas() const { return int(m_ids.size()); }

signals:
    /// The user asked for a search (Enter) or cleared the box.
    void pedida();
    /// The entries found changed.
    void resultadoMudou();

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslateUi();

    QLabel* m_rotulo;
    QLineEdit* m_caixa;
    QLabel* m_resultado;
    std::vector<qint64> m_ids; ///< sorted
    bool m_ativa = false;
};

} // namespace korva::console
