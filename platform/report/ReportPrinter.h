#pragma once
// Painting a laid-out report with QPainter: to any printer, to a PDF file, and in a print preview.
#include "platform/report/ReportLayout.h"

class QPainter;
class QPrinter;
class QWidget;

namespace korva::report {

/// Paints one page; the painter's coordinates are report pixels from the paper's top-left corner.
void paintPage(QPainter& painter, const LaidOutPage& page, const QFont& reportFont);

/// Lays the report out and prints every page on the printer (paper, orientation and full-page mode
/// are set from the report).
void print(Report& report, QPrinter& printer);

/// Writes the report as a PDF file; returns false when the file cannot be written.
bool savePdf(Report& report, const QString& fileName);

/// Shows the print preview, maximised and zoomed to fit the page, with a "save as PDF" action;
/// returns when the preview is closed.
void preview(Report& report, QWidget* parent = nullptr);

/// Asks for a printer with the standard print dialog and prints; false when cancelled.
bool printWithDialog(Report& report, QWidget* parent = nullptr);

} // namespace korva::report
