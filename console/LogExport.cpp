#include "console/LogExport.h"

#include "platform/app/Error.h"
#include "platform/db/FormatSettings.h"
#include "platform/db/Query.h"
#include "platform/ui/GridView.h"
#include "platform/ui/ValueText.h"

#include <QFileDialog>
#include <QHash>
#include <QHeaderView>
#include <QSaveFile>

#include <vector>

namespace korva::console {

namespace {

using ui::GridColumn;
using ui::GridView;

// Written out whenever this much text is gathered: a million entries never sit in memory twice.
constexpr qsizetype Bloco = 1 << 20;

// Visible data columns in the order the header shows them; check boxes are the grid's selection,
// not data.
std::vector<int> colunasVisiveis(const GridView& view) {
    std::vector<int> colunas;
    const QHeaderView* cabecalho = view.horizontalHeader();
    for (int visual = 0; visual < cabecalho->count(); ++visual) {
        const int coluna = cabecalho->logicalIndex(visual);
        const GridColumn& definicao = view.gridModel()->columns()[std::size_t(coluna)];
        if (definicao.visible && !view.isColumnHidden(coluna) &&
            definicao.kind != GridColumn::Kind::CheckBox && view.gridModel()->fieldIndex(coluna) >= 0)
            colunas.push_back(coluna);
    }
    return colunas;
}

class Escritor {
public:
    Escritor(QIODevice& destino, QChar separador) : m_destino(destino), m_separador(separador) {
        m_texto.reserve(Bloco + 4096);
    }

    void campo(const QString& valor) {
        if (!m_inicioLinha)
            m_texto += m_separador;
        m_texto += campoCsv(valor, m_separador);
        m_inicioLinha = false;
    }
    void vazios(std::size_t quantos) {
        for (std::size_t i = 0; i < quantos; ++i)
            campo({});
    }
    void fimLinha() {
        m_texto += QLatin1String("\r\n");
        m_inicioLinha = true;
        if (m_texto.size() >= Bloco)
            descarrega();
    }
    void descarrega() {
        const QByteArray bytes = m_texto.toUtf8();
        if (m_destino.write(bytes) != bytes.size())
            throw korva::Error(
                LogExport::tr("Não foi possível gravar o arquivo: %1").arg(m_destino.errorString()));
        m_texto.clear();
    }

private:
    QIODevice& m_destino;
    QChar m_separador;
    QString m_texto;
    bool m_inicioLinha = true;
};

// Dates and numbers as the grid shows them (the user's formats); texts whole, line breaks kept.
QString valorCsv(const GridView& view, int linha, int coluna) {
    return ui::valueText(view.gridModel()->value(linha, coluna));
}

void linhaDe(Escritor& saida, const GridView& view, int linha, const std::vector<int>& colunas) {
    for (int coluna : colunas)
        saida.campo(valorCsv(view, linha, coluna));
}

// The items each entry has, by the link field's text, in the item data set's order, passing the item
// view's own filters.
QHash<QString, std::vector<int>> itensPorEntrada(const GridView& itens, const QString& ligacao) {
    QHash<QString, std::vector<int>> porEntrada;
    const db::Query* consulta = itens.query();
    if (!consulta || !consulta->active())
        return porEntrada;
    itens.gridModel()->fetchAll();
    const int campo = consulta->fieldIndex(ligacao);
    if (campo < 0)
        return porEntrada;
    for (int linha = 0; linha < consulta->rowCount(); ++linha)
        if (itens.gridModel()->passesFilters(linha))
            porEntrada[ui::valueText(consulta->value(linha, campo))].push_back(linha);
    return porEntrada;
}

} // namespace

QChar separadorCsv() {
    return db::FormatSettings::decimalSeparator() == u',' ? u';' : u',';
}

QString campoCsv(const QString& valor, QChar separador) {
    const bool aspas =
        valor.contains(separador) || valor.contains(u'"') || valor.contains(u'\r') || valor.contains(u'\n');
    if (!aspas)
        return valor;
    return u'"' + QString(valor).replace(QLatin1String("\""), QLatin1String("\"\"")) + u'"';
}

void LogExport::escreve(QIODevice& destino, const GridView& entradas, const GridView* itens,
                        const QString& ligacao, QChar separador) {
    const std::vector<int> colunas = colunasVisiveis(entradas);
    const std::vector<int> colunasItem = itens ? colunasVisiveis(*itens) : std::vector<int>();
    // The byte-order mark tells a spreadsheet the text is UTF-8.
    if (destino.write("\xEF\xBB\xBF", 3) != 3)
        throw korva::Error(tr("Não foi possível gravar o arquivo: %1").arg(destino.errorString()));
    Escritor saida(destino, separador);
    for (int coluna : colunas)
        saida.campo(entradas.gridModel()->columns()[std::size_t(coluna)].caption);
    for (int coluna : colunasItem)
        saida.campo(tr("Item - %1").arg(itens->gridModel()->columns()[std::size_t(coluna)].caption));
    saida.fimLinha();

    const QHash<QString, std::vector<int>> porEntrada =
        itens ? itensPorEntrada(*itens, ligacao) : QHash<QString, std::vector<int>>();
    const db::Query* consulta = entradas.query();
    const int campoLigacao = consulta ? consulta->fieldIndex(ligacao) : -1;
    for (int linha : entradas.visibleRows()) {
        const auto proprios = campoLigacao < 0
                                  ? porEntrada.constEnd()
                                  : porEntrada.constFind(ui::valueText(consulta->value(linha, campoLigacao)));
        if (!itens || proprios == porEntrada.constEnd()) {
            linhaDe(saida, entradas, linha, colunas);
            saida.vazios(colunasItem.size());
            saida.fimLinha();
            continue;
        }
        for (int item : *proprios) {
            linhaDe(saida, entradas, linha, colunas);
            linhaDe(saida, *itens, item, colunasItem);
            saida.fimLinha();
        }
    }
    saida.descarrega();
}

bool LogExport::exporta(QWidget* pai, const GridView& entradas, const GridView* itens, const QString& ligacao,
                        const QString& sugestao, const EscolheArquivo& escolhe) {
    const QString caminho =
        escolhe ? escolhe(pai, sugestao)
                : QFileDialog::getSaveFileName(pai, tr("Exportar"), sugestao, tr("Arquivos CSV (*.csv)"));
    if (caminho.isEmpty())
        return false;
    QSaveFile arquivo(caminho);
    if (!arquivo.open(QIODevice::WriteOnly))
        throw korva::Error(tr("Não foi possível gravar o arquivo: %1").arg(arquivo.errorString()));
    escreve(arquivo, entradas, itens, ligacao, separadorCsv());
    if (!arquivo.commit())
        throw korva::Error(tr("Não foi possível gravar o arquivo: %1").arg(arquivo.errorString()));
    return true;
}

} // namespace korva::console
