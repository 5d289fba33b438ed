#include "console/U_ReexecucaoLog.h"

#include "cloudapi/U_TessivarAPI.h"
#include "console/U_IntegracaoSchema.h"
#include "platform/db/Query.h"

#include <QCoreApplication>

#include <utility>

namespace korva::integracao {
namespace {

// A message shown in a list of failures: its first line, at most this many characters.
constexpr qsizetype MensagemCurta = 200;

QString curta(const QString& mensagem) {
    const QString linha = mensagem.section(u'\n', 0, 0).trimmed();
    return linha.size() > MensagemCurta ? linha.left(MensagemCurta) + QStringLiteral("…") : linha;
}

QString tr(const char* texto) {
    return QCoreApplication::translate("TF_ConsoleIntegracaoDetalheLog", texto);
}

} // namespace

ReexecucaoLog::ReexecucaoLog(QString baseDados, tTessivarApi* cliente)
    : m_baseDados(std::move(baseDados)), m_cliente(cliente) {}

QString ReexecucaoLog::resolveNoBanco(const EntradaReexecucao& entrada) const {
    try {
        db::Query bloco(m_baseDados);
        bloco.setSql(blocoResolve(entrada.procedimento, entrada.id));
        bloco.execSql();
        return {};
    } catch (const std::exception& erro) {
        const QString mensagem = QString::fromUtf8(erro.what());
        return mensagem.isEmpty() ? QStringLiteral("?") : mensagem;
    }
}

// The client decides for an exchange it sent again; for any other entry the resolve procedure does.
ResultadoReexecucao ReexecucaoLog::executa(const EntradaReexecucao& entrada) {
    if (entrada.chave.isEmpty())
        return conta(entrada, {Desfecho::SemChave, {}});
    const QString falhaNoBanco = resolveNoBanco(entrada);
    ResultadoReexecucao resultado{falhaNoBanco.isEmpty() ? Desfecho::Aceita : Desfecho::Falhou, falhaNoBanco};
    if (m_cliente) {
        try {
            const TResultado troca = m_cliente->resolverIntegracao(entrada.idLog);
            if (!troca.situacaoIntegracao.isEmpty()) {
                resultado.desfecho = troca.result ? Desfecho::Aceita : Desfecho::Falhou;
                resultado.mensagem = troca.result || troca.mensagemRetorno.isEmpty()
                                         ? troca.situacaoIntegracao
                                         : troca.mensagemRetorno;
            }
        } catch (const std::exception& erro) {
            resultado = {Desfecho::Falhou, QString::fromUtf8(erro.what())};
        }
    }
    return conta(entrada, resultado);
}

void ReexecucaoLog::abandona(const EntradaReexecucao& entrada) {
    conta(entrada, {Desfecho::Cancelada, {}});
}

ResultadoReexecucao ReexecucaoLog::conta(const EntradaReexecucao& entrada,
                                         const ResultadoReexecucao& resultado) {
    switch (resultado.desfecho) {
    case Desfecho::Aceita:
        ++m_resumo.aceitas;
        break;
    case Desfecho::Falhou:
        ++m_resumo.falhas;
        if (m_resumo.primeirasFalhas.size() < ResumoReexecucao::FalhasListadas)
            m_resumo.primeirasFalhas.append({entrada.id, entrada.identificador, curta(resultado.mensagem)});
        break;
    case Desfecho::SemChave:
        ++m_resumo.semChave;
        break;
    case Desfecho::Cancelada:
        ++m_resumo.canceladas;
        break;
    }
    return resultado;
}

QString textoResumo(const ResumoReexecucao& resumo) {
    QString texto = QStringLiteral("\n\n") + tr("Reenviadas e aceitas: %1").arg(resumo.aceitas) + u'\n' +
                    tr("Falharam novamente: %1").arg(resumo.falhas);
    for (const FalhaReexecucao& falha : resumo.primeirasFalhas)
        texto += QStringLiteral("\n    %1 %2: %3").arg(falha.id).arg(falha.identificador, falha.mensagem);
    if (resumo.falhas > resumo.primeirasFalhas.size())
        texto += QStringLiteral("\n    …");
    texto += u'\n' + tr("Ignoradas sem chave: %1").arg(resumo.semChave);
    texto += u'\n' + tr("Não executadas (cancelado): %1").arg(resumo.canceladas);
    return texto;
}

QString linhaEntrada(const EntradaReexecucao& entrada, const ResultadoReexecucao& resultado) {
    const QString cabeca = QStringLiteral("log %1: ").arg(entrada.id);
    switch (resultado.desfecho) {
    case Desfecho::Aceita:
        return cabeca + QStringLiteral("accepted") +
               (resultado.mensagem.isEmpty() ? QString() : QStringLiteral(": ") + curta(resultado.mensagem));
    case Desfecho::Falhou:
        return cabeca + QStringLiteral("failed: ") + curta(resultado.mensagem);
    case Desfecho::SemChave:
        return cabeca + QStringLiteral("skipped, no key");
    case Desfecho::Cancelada:
        break;
    }
    return cabeca + QStringLiteral("cancelled");
}

QString linhaResumo(const ResumoReexecucao& resumo) {
    return QStringLiteral("accepted: %1, failed: %2, skipped (no key): %3, cancelled: %4")
        .arg(resumo.aceitas)
        .arg(resumo.falhas)
        .arg(resumo.semChave)
        .arg(resumo.canceladas);
}

} // namespace korva::integracao
