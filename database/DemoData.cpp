#include "database/DemoData.h"

#include "database/DemoSupport.h"

#include <QBuffer>
#include <QImage>
#include <cmath>

namespace korva::engine::demo {
namespace {

// A small word-mark-like logo: a coloured field with a light diagonal band and a frame.
QByteArray logo(QRgb field, QRgb band) {
    QImage image(120, 60, QImage::Format_RGB32);
    image.fill(field);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const bool frame = x < 2 || y < 2 || x >= image.width() - 2 || y >= image.height() - 2;
            const bool inBand = std::abs((x - 30) - y) < 8;
            if (frame || inBand)
                image.setPixel(x, y, band);
        }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

} // namespace

void insertRows(Session& session, const QString& table, const QStringList& columns,
                const QList<QVariantList>& rows) {
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(table, columns.join(QLatin1String(", ")),
                                 QStringList(columns.size(), QStringLiteral("?")).join(QLatin1String(", ")));
    for (const QVariantList& row : rows)
        session.exec(sql, row);
}

double Clock::at(int daysAgo, int hour, int minute) const {
    return today - daysAgo + (hour * 60 + minute) / 1440.0;
}

QString Clock::dateText(int daysAgo) const {
    return fromDays(today - daysAgo).toString(QStringLiteral("dd/MM/yyyy"));
}

Clock clockOf(Session& session) {
    const double now = toDays(session.sysdate());
    return {now, std::floor(now)};
}

void fillCadastros(Session& session) {
    insertRows(session, "KORVA_FIS.EMPRESA",
               {"CODIGO_EMPRESA", "RAZAO_SOCIAL", "NOME_FANTASIA", "CGC", "INSCRICAO_ESTADUAL", "CIDADE",
                "UF", "LOGOTIPO"},
               {
                   {1, "Frigorífico Korva Ltda", "Korva Carnes", "12.345.678/0001-90", "28.345.678-9",
                    "Campo Grande", "MS", logo(qRgb(0, 32, 96), qRgb(220, 228, 245))},
                   {2, "Korva Alimentos S.A.", "Korva Alimentos", "23.456.789/0001-01", "10.456.789-0",
                    "Goiânia", "GO", logo(qRgb(128, 16, 16), qRgb(250, 220, 200))},
                   // No logo: the listing prints without one.
                   {3, "Korva Couros Ltda", "Korva Couros", "34.567.890/0001-12", "13.567.890-1", "Cuiabá",
                    "MT", QVariant(QMetaType(QMetaType::QByteArray))},
               });
    insertRows(session, "KORVA.USUARIO", {"USERNAME", "NOME", "CODIGO_EMPRESA"},
               {
                   {"ADMIN", "Administrador do sistema", 1},
                   {"OPERADOR", "Operador de integração", 1},
                   {"FISCAL", "Analista fiscal", 2},
               });
    // The operator may change records but neither insert nor delete them; the others have every right.
    insertRows(session, "KORVA.USUARIO_DIREITO", {"USERNAME", "NO_INSERT", "NO_UPDATE", "NO_DELETE"},
               {{"OPERADOR", 1, 0, 1}});
}

void fill(Session& session) {
    const Clock clock = clockOf(session);
    fillCadastros(session);
    fillAbate(session, clock);
    fillIntegracao(session, clock);
}

} // namespace korva::engine::demo
