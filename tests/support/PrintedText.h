#pragma once
// Reads a report's PDF back with `pdftotext -bbox` (poppler-utils) and checks, item by item of its
// layout, that every text printed whole and inside its item: a clipped text is still in the PDF, but
// its words then stick out of the item's box.
#include "platform/report/ReportLayout.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <vector>

namespace korva::test {

struct PdfWord {
    int page = 0;
    QRectF box; ///< points from the page's top-left corner
    QString text;
};

/// The words of every page; an empty list and `error` set when pdftotext fails.
inline std::vector<PdfWord> pdfWords(const QString& file, QString& error) {
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")});
    if (!pdftotext.waitForFinished(30000) || pdftotext.exitCode() != 0) {
        error = QStringLiteral("pdftotext failed (Debian package poppler-utils): ") + pdftotext.errorString();
        return {};
    }
    const QString xml = QString::fromUtf8(pdftotext.readAllStandardOutput());
    static const QRegularExpression word(QString::fromLatin1(
        R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    std::vector<PdfWord> words;
    int page = -1;
    for (auto it = word.globalMatch(xml); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(0) == QLatin1String("<page ")) {
            ++page;
            continue;
        }
        QString text = m.captured(5);
        text.replace(QLatin1String("&lt;"), QLatin1String("<"))
            .replace(QLatin1String("&gt;"), QLatin1String(">"))
            .replace(QLatin1String("&quot;"), QLatin1String("\""))
            .replace(QLatin1String("&amp;"), QLatin1String("&"));
        words.push_back({page,
                         QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                QPointF(m.captured(3).toDouble(), m.captured(4).toDouble())),
                         text});
    }
    return words;
}

/// Items whose text did not print whole inside their box, described for a failure message. Words are
/// matched to an item by their centre; blanks are ignored, since a wrapped text loses them at line ends.
inline QStringList
textsNotPrintedWhole(const korva::report::Layout& layout, const std::vector<PdfWord>& words,
                     const std::function<bool(const korva::report::PlacedItem&)>& checked) {
    constexpr double kPointsPerPixel = 72.0 / 96.0;
    constexpr double kTolerance = 1.0;
    const auto noBlanks = [](QString s) { return s.remove(QRegularExpression(QStringLiteral("\\s"))); };
    QStringList problems;
    for (std::size_t p = 0; p < layout.pages.size(); ++p)
        for (const korva::report::PlacedItem& placed : layout.pages[p].items) {
            if (!checked(placed) || placed.text.trimmed().isEmpty())
                continue;
            const QRectF box(placed.rect.topLeft() * kPointsPerPixel, placed.rect.size() * kPointsPerPixel);
            std::vector<const PdfWord*> inside;
            for (const PdfWord& w : words)
                if (w.page == int(p) && box.contains(w.box.center()))
                    inside.push_back(&w);
            std::sort(inside.begin(), inside.end(), [](const PdfWord* a, const PdfWord* b) {
                return qRound(a->box.top()) != qRound(b->box.top()) ? a->box.top() < b->box.top()
                                                                    : a->box.left() < b->box.left();
            });
            QString printed;
            bool within = true;
            for (const PdfWord* w : inside) {
                printed += w->text;
                within = within && w->box.left() >= box.left() - kTolerance &&
                         w->box.right() <= box.right() + kTolerance;
            }
            if (printed != noBlanks(placed.text) || !within)
                problems << QStringLiteral("%1 on page %2: \"%3\" printed as \"%4\"%5")
                                .arg(placed.item->name)
                                .arg(p + 1)
                                .arg(placed.text, printed,
                                     within ? QString() : QStringLiteral(" outside its box"));
        }
    return problems;
}

} // namespace korva::test
