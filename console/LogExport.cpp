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

// The detail level's data columns in their order.
std::vector<int> colunasVisiveis(const ui::GridModel& itens) {
    std::vector<int> colunas;
    for (int coluna = 0, n = int(itens.columns().size()); coluna < n; ++coluna) {
        const GridColumn& definicao = itens.columns()[std::size_t(coluna)];
        if (definicao.visible && definicao.kind != GridColumn::Kind::CheckBox &&
            itens.fieldIndex(coluna) >= 0)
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
void linhaDe(Escritor& saida, const ui::GridModel& modelo, int linha, const std::vector<int>& colunas) {
    for (int coluna : colunas)
        saida.campo(ui::valueText(modelo.value(linha, coluna)));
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

void LogExport::escreve(QIODevice& destino, const GridView& entradas, QChar separador) {
    const ui::GridModel& modelo = *entradas.gridModel();
    const ui::GridModel* itens = entradas.detailVisible() ? modelo.detail() : nullptr;
    const std::vector<int> colunas = colunasVisiveis(entradas);
    const std::vector<int> colunasItem = itens ? colunasVisiveis(*itens) : std::vector<int>();
    // The byte-order mark tells a spreadsheet the text is UTF-8.
    if (destino.write("\xEF\xBB\xBF", 3) != 3)
        throw korva::Error(tr("Não foi possível gravar o arquivo: %1").arg(destino.errorString()));
    Escritor saida(destino, separador);
    for (int coluna : colunas)
        saida.campo(modelo.columns()[std::size_t(coluna)].caption);
    for (int coluna : colunasItem)
        saida.campo(tr("Item - %1").arg(itens->columns()[std::size_t(coluna)].caption));
    saida.fimLinha();

    for (int linha : entradas.visibleRows()) {
        const std::vector<int> proprios = itens ? modelo.detailRowsOf(linha) : std::vector<int>();
        if (proprios.empty()) {
            linhaDe(saida, modelo, linha, colunas);
            saida.vazios(colunasItem.size());
            saida.fimLinha();
        }
        for (int item : proprios) {
            linhaDe(saida, modelo, linha, colunas);
            linhaDe(saida, *itens, item, colunasItem);
            saida.fimLinha();
        }
    }
    saida.descarrega();
}

bool LogExport::exporta(QWidget* pai, const GridView& entradas, const QString& sugestao,
                        const EscolheArquivo& escolhe) {
    const QString caminho =
        escolhe ? escolhe(pai, sugestao)
                : QFileDialog::getSaveFileName(pai, tr("Exportar"), sugestao, tr("Arquivos CSV (*.csv)"));
    if (caminho.isEmpty())
        return false;
    QSaveFile arquivo(caminho);
    if (!arquivo.open(QIODevice::WriteOnly))
        throw korva::Error(tr("Não foi possível gravar o arquivo: %1").arg(arquivo.errorString()));
    escreve(arquivo, entradas, separadorCsv());
    if (!arquivo.commit())
        throw korva::Error(tr("Não foi possível gravar o arquivo: %1").arg(arquivo.errorString()));
    return true;
}

} // namespace korva::console
