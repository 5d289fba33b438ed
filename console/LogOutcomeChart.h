#pragma once
// The strip above the log grid: the period's outcomes per day (per hour when the period lies within
// one day) as stacked bars of accepted, failed, offline and resolved entries, counted by the server in
// one grouped statement. A click on a bar chooses that day (or hour); the same bar again widens back.
#include <QDateTime>
#include <QVariant>
#include <QWidget>

#include <array>
#include <optional>
#include <vector>

class QBarCategoryAxis;
class QBarSet;
class QChart;
class QChartView;
class QLabel;
class QStackedBarSeries;
class QValueAxis;

namespace korva::console {

/// The SQL counting a resource's entries between :data_ini and :data_fim by hour or day and outcome.
QStringList selectDesfechos(bool porHora);

class LogOutcomeChart : public QWidget {
    Q_OBJECT
public:
    /// Outcomes, in the order of the bar sets (ESTADO of selectDesfechos minus 1).
    enum Desfecho { Aceita, Falha, Offline, Resolvida, Desfechos };

    explicit LogOutcomeChart(QWidget* parent = nullptr);

    /// Counts the entries of `recurso` created from `inicio` to `fim` (both included) and redraws; a
    /// chosen bar is forgotten.
    void conta(const QVariant& recurso, const QDateTime& inicio, const QDateTime& fim);
    /// Chooses bar `indice`; choosing the chosen bar again widens back to the whole period.
    void escolhe(int indice);
    void limpaEscolha();

    bool porHora() const { return m_porHora; }
    int barras() const { return int(m_barras.size()); }
    QDateTime inicioBarra(int indice) const { return m_barras[std::size_t(indice)].inicio; }
    int quantas(int indice, Desfecho desfecho) const {
        return m_barras[std::size_t(indice)].contagem[std::size_t(desfecho)];
    }
    /// The chosen bar's moment range [start, end); none while the whole period shows.
    std::optional<std::pair<QDateTime, QDateTime>> escolha() const;
    /// The category label under a bar.
    QString rotulo(int indice) const;
    QChartView* chartView() const { return m_view; }
    QStackedBarSeries* series() const { return m_series; }

signals:
    /// A bar was chosen or the choice was dropped: escolha() tells which.
    void escolhaMudou();

protected:
    void changeEvent(QEvent* event) override;

private:
    struct Barra {
        QDateTime inicio;
        std::array<int, Desfechos> contagem{};
    };
    void retranslateUi();
    void preencheVazias(const QDateTime& inicio, const QDateTime& fim);
    int barraDe(const QDateTime& momento);
    void desenha();
    void marcaEscolha();
    QDateTime fimBarra(int indice) const;

    QChartView* m_view;
    QChart* m_chart;
    QStackedBarSeries* m_series;
    std::array<QBarSet*, Desfechos> m_sets{};
    QBarCategoryAxis* m_eixoX;
    QValueAxis* m_eixoY;
    QLabel* m_aviso;
    std::vector<Barra> m_barras;
    bool m_porHora = false;
    bool m_cortado = false;
    int m_escolhida = -1;
};

} // namespace korva::console
