#pragma once
// Executing logged exchanges again, one entry (or item) at a time, and counting what came of them:
// the resource's resolve procedure runs in the database, then the cloud API client re-sends the
// exchanges of its own. The log viewer and korva-host's "resolve" share it, so both report the same
// counts.
//
//   ReexecucaoLog execucao(QStringLiteral("Data_Base"), cliente);   // cliente may be null
//   for (const EntradaReexecucao& entrada : selecionadas) {
//       if (cancelado) { execucao.abandona(entrada); continue; }
//       execucao.executa(entrada);
//   }
//   information(this, tr("Execução das integrações concluida.") + textoResumo(execucao.resumo()));
#include <QList>
#include <QString>

class tTessivarApi;

namespace korva::integracao {

/// One selected log entry or item.
struct EntradaReexecucao {
    qint64 id = 0;         ///< ID_INTEGRACAO_LOG, or ID_INTEGRACAO_LOG_ITEM for an item
    double idLog = 0;      ///< the entry the client re-sends (the item's entry for an item)
    QString procedimento;  ///< the resolve procedure: the resource's target followed by "_RESOLVE"
    QString chave;         ///< the key shown; an entry without one is skipped
    QString identificador; ///< what was done, for the reports
};

/// How one entry ended.
enum class Desfecho { Aceita, Falhou, SemChave, Cancelada };

/// How one entry ended, with the message of a failure (or the outcome word of an accepted re-send).
struct ResultadoReexecucao {
    Desfecho desfecho = Desfecho::Aceita;
    QString mensagem;
};

struct FalhaReexecucao {
    qint64 id = 0;
    QString identificador;
    QString mensagem;
};

/// The counts of a run, with the first few failures.
struct ResumoReexecucao {
    static constexpr int FalhasListadas = 5;
    int aceitas = 0;
    int falhas = 0;
    int semChave = 0;
    int canceladas = 0;
    QList<FalhaReexecucao> primeirasFalhas;
};

class ReexecucaoLog {
public:
    /// Runs blocks on the database named `baseDados`; `cliente` (may be null) re-sends the cloud API's.
    ReexecucaoLog(QString baseDados, tTessivarApi* cliente);

    /// Executes one entry again and counts it. A failure of the procedure or of the client is not
    /// raised: the entry counts as failed with its message.
    ResultadoReexecucao executa(const EntradaReexecucao& entrada);
    /// Counts an entry left by a cancel.
    void abandona(const EntradaReexecucao& entrada);
    const ResumoReexecucao& resumo() const { return m_resumo; }

private:
    /// Empty when the resolve procedure ran, else the database's message.
    QString resolveNoBanco(const EntradaReexecucao& entrada) const;
    ResultadoReexecucao conta(const EntradaReexecucao& entrada, const ResultadoReexecucao& resultado);

    QString m_baseDados;
    tTessivarApi* m_cliente;
    ResumoReexecucao m_resumo;
};

/// The summary lines shown after "Execução das integrações concluida." (a blank line first), in the
/// active language.
QString textoResumo(const ResumoReexecucao& resumo);
/// What korva-host prints: one line per entry and one summary line.
QString linhaEntrada(const EntradaReexecucao& entrada, const ResultadoReexecucao& resultado);
QString linhaResumo(const ResumoReexecucao& resumo);

} // namespace korva::integracao
