#pragma once
// The window a re-execution shows while it runs: which entry of how many, its identifier and key, the
// time gone, and "Cancelar", which stops the run before the next entry. It is application-modal but
// shown without a loop of its own: the run calls mostra() before each entry, which lets every window
// paint and the button be pressed.
#include <QDialog>
#include <QElapsedTimer>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace korva::integracao {
struct EntradaReexecucao;
}

class TF_ProgressoReexecucao : public QDialog {
    Q_OBJECT
public:
    TF_ProgressoReexecucao(QWidget* parent, int total);

    /// Shows entry `numero` (from 1) and processes the pending events.
    void mostra(int numero, const korva::integracao::EntradaReexecucao& entrada);
    /// "Cancelar" was pressed (or the window closed).
    bool cancelado() const { return m_cancelado; }

    QLabel* lblRegistro;
    QLabel* lblIdentificacao;
    QLabel* lblTempo;
    QProgressBar* pbProgresso;
    QPushButton* B_Cancelar;

signals:
    /// Entry `numero` of `total` is about to run.
    void avancou(int numero, int total);
    /// "Cancelar" was pressed: an exchange in flight may be abandoned at once.
    void cancelamentoPedido();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void cancela();
    void mostraTempo();

    int m_total;
    bool m_cancelado = false;
    QElapsedTimer m_relogio;
    QTimer* m_tempo;
};
