#pragma once
// The system's default printed page: company logo and title in the page header; system name, issue
// date and page number in the page footer.
#include "platform/report/Report.h"

class TF_Relatorio_Default5 : public korva::report::Report {
public:
    TF_Relatorio_Default5();
    virtual ~TF_Relatorio_Default5() = default;

    korva::report::Band* QRBand2; ///< page header
    korva::report::Item* QRImage1;
    korva::report::Item* QRLabel1; ///< report title
    korva::report::Item* QRShape2;
    korva::report::Band* QRBand4; ///< page footer
    korva::report::Item* QRLabel4;
    korva::report::Item* QRLabel5;
    korva::report::Item* QRSysData1;
    korva::report::Item* QRLabel6;
    korva::report::Item* QRSysData2;
    korva::report::Item* ShapeRodape;

    /// Before the report is printed or previewed: loads the logo.
    void QuickRepBeforePrint();
    /// Before each page header: loads the logo.
    void QRBand2BeforePrint();

private:
    void carregaLogotipo();
};
