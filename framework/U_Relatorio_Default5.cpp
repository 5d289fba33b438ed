/*
 * Builds the page header and footer once, in the constructor, and keeps pointers to their bands
 * and items in public members. Both print hooks lead to one logo loader: whichever runs first sets
 * the image's tag, and later calls return at once.
 */
#include "framework/U_Relatorio_Default5.h"

#include "common/U_Funcoes.h"

using namespace korva::report;

TF_Relatorio_Default5::TF_Relatorio_Default5() {
    font = QFont(QStringLiteral("Arial"));
    font.setPointSize(10);
    title = QStringLiteral("Visualização");

    // The addresses returned by addBand and add are kept while more are added, so neither
    // container may move its elements.
    QRBand2 = &addBand(BandType::PageHeader, QStringLiteral("QRBand2"), 56);
    QRImage1 = &QRBand2->add(Item::image(QStringLiteral("QRImage1"), QRectF(4, 2, 145, 47)));
    Item titulo = Item::label(QStringLiteral("QRLabel1"), QStringLiteral("Título do Relatório"), 0, 26);
    titulo.alignToBand = BandAlign::Right;
    titulo.font = QFont(QStringLiteral("Arial"), 14);
    titulo.background = Qt::white;
    QRLabel1 = &QRBand2->add(titulo);
    // The image starts at 2 and is 47 high, so it ends at 49, where this line is drawn.
    QRShape2 = &QRBand2->add(Item::line(QStringLiteral("QRShape2"), 0, 49, bandWidth()));

    QRBand4 = &addBand(BandType::PageFooter, QStringLiteral("QRBand4"), 33);
    ShapeRodape = &QRBand4->add(Item::line(QStringLiteral("ShapeRodape"), 0, 0, bandWidth()));
    Item sistema =
        Item::label(QStringLiteral("QRLabel4"), QStringLiteral(" KORVA - Sistemas Corporativos"), 0, 10);
    sistema.alignToBand = BandAlign::Left;
    QRLabel4 = &QRBand4->add(sistema);
    QRLabel5 = &QRBand4->add(Item::label(QStringLiteral("QRLabel5"), QStringLiteral("Emissão:"), 388, 10));
    QRSysData1 = &QRBand4->add(Item::system(QStringLiteral("QRSysData1"), SystemDataKind::DateTime, 446, 10));
    QRLabel6 = &QRBand4->add(Item::label(QStringLiteral("QRLabel6"), QStringLiteral("Página:"), 624, 10));
    Item pagina = Item::system(QStringLiteral("QRSysData2"), SystemDataKind::PageNumber, 672, 10);
    pagina.alignToBand = BandAlign::Right;
    QRSysData2 = &QRBand4->add(pagina);

    // Both hooks capture this object, so a copied report would still call back into the original.
    beforePrint = [this](Report&) { QuickRepBeforePrint(); };
    beforeBandPrint = [this](Band& band) {
        if (&band == QRBand2)
            QRBand2BeforePrint();
    };
}

void TF_Relatorio_Default5::QuickRepBeforePrint() {
    carregaLogotipo();
}

void TF_Relatorio_Default5::QRBand2BeforePrint() {
    carregaLogotipo();
}

void TF_Relatorio_Default5::carregaLogotipo() {
    // The tag marks the logo as read: a report reads it at most once, whatever it prints.
    if (!QRImage1->enabled || QRImage1->tag != 0)
        return;
    // Set before the load, so a logo that fails is not tried again at each page header.
    QRImage1->tag = 1;
    try {
        QRImage1->picture = LogotipoEmpresa();
    } catch (...) {
        // A report prints without its logo rather than not at all.
    }
}
