#pragma once
// "Exportar" of the log viewer: the entries the grid lists (and their items) with every visible column,
// as CSV a spreadsheet opens in the user's language: UTF-8 with a byte-order mark, ';' between fields
// where the decimal separator is a comma (',' elsewhere), fields quoted as RFC 4180 says, lines ended
// by CR LF, long texts whole.
#include <QCoreApplication>
#include <QString>

#include <functional>

class QIODevice;
class QWidget;

namespace korva::ui {
class GridView;
}

namespace korva::console {

/// ';' where the decimal separator is a comma, else ','.
QChar separadorCsv();
/// One field: in double quotes (inner quotes doubled) when it holds the separator, a quote, CR or LF.
QString campoCsv(const QString& valor, QChar separador);

class LogExport {
    Q_DECLARE_TR_FUNCTIONS(korva::console::LogExport)
public:
    /// Asks where to save; an empty answer cancels.
    using EscolheArquivo = std::function<QString(QWidget* pai, const QString& sugestao)>;

    /// The rows `entradas` shows, in its order, with its visible columns; while its item level shows,
    /// each entry once per item beneath it (opened or not), item columns after the entry's, captions
    /// marked as the item's; an entry without items once with those cells empty.
    static void escreve(QIODevice& destino, const ui::GridView& entradas, QChar separador);
    /// Asks for a file (the save dialog unless `escolhe` is given) and writes it whole or not at all;
    /// false when the user cancelled. A file that cannot be written raises its reason.
    static bool exporta(QWidget* pai, const ui::GridView& entradas, const QString& sugestao,
                        const EscolheArquivo& escolhe = {});
};

} // namespace korva::console
