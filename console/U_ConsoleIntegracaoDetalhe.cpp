#include "console/U_ConsoleIntegracaoDetalhe.h"

#include "common/U_Funcoes.h"
#include "console/U_ConsoleIntegracao.h"
#include "console/U_IntegracaoSchema.h"
#include "framework/C_PesquisaGlobal2.h"
#include "platform/db/Field.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/Style.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

QPointer<TF_ConsoleIntegracaoDetalhe> F_ConsoleIntegracaoDetalhe;

namespace {

using korva::db::DataSetState;
namespace integracao = korva::integracao;

void destaca(QLabel* texto) {
    texto->setFont(korva::ui::platformFont(8, true));
    QPalette cor = texto->palette();
    cor.setColor(QPalette::WindowText, korva::ui::navy());
    texto->setPalette(cor);
}

} // namespace

TF_ConsoleIntegracaoDetalhe::TF_ConsoleIntegracaoDetalhe(TF_ConsoleIntegracao* console)
    : TF_DetailGrid5(console), m_console(console) {
    setObjectName(QStringLiteral("F_ConsoleIntegracaoDetalhe"));
    criaControles();
    defineOrdemTab();
    retranslateUi();
    resize(680, 326);
}

TF_ConsoleIntegracaoDetalhe::~TF_ConsoleIntegracaoDetalhe() = default;

void TF_ConsoleIntegracaoDetalhe::criaControles() {
    korva::db::DataSource* fonte = m_console->DS_MainTable;
    auto* corpo = new QWidget(this);
    auto* grade = new QGridLayout(corpo);
    grade->setContentsMargins(12, 10, 12, 10);
    grade->setVerticalSpacing(6);
    int linha = 0;
    auto rotulo = [&](const char* nome) {
        auto* r = new QLabel(corpo);
        r->setObjectName(QLatin1String(nome));
        r->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grade->addWidget(r, linha, 0);
        return r;
    };
    auto edita = [&](const char* nome, const char* campo) {
        auto* e = new korva::ui::DBEdit(corpo);
        e->setObjectName(QLatin1String(nome));
        e->bind(fonte, QLatin1String(campo));
        return e;
    };
    auto escolhe = [&](const char* nome, const char* campo) {
        auto* c = new korva::ui::DBComboBox(corpo);
        c->setObjectName(QLatin1String(nome));
        c->bind(fonte, QLatin1String(campo));
        return c;
    };
    auto marca = [&](const char* nome, const char* campo) {
        auto* c = new korva::ui::DBCheckBox(corpo);
        c->setObjectName(QLatin1String(nome));
        c->setValues(QStringLiteral("1"), QStringLiteral("0"));
        c->bind(fonte, QLatin1String(campo));
        grade->addWidget(c, linha++, 1, 1, 2);
        return c;
    };
    // A control beside its label, alone on its row and no wider than given (0: the row's width).
    auto poe = [&](QWidget* controle, int largura) {
        auto* caixa = new QHBoxLayout;
        caixa->setSpacing(4);
        if (largura > 0)
            controle->setFixedWidth(largura);
        caixa->addWidget(controle);
        caixa->addStretch(1);
        grade->addLayout(caixa, linha++, 1);
        return caixa;
    };

    lbId = rotulo("lbId");
    DBText1 = new korva::ui::DBText(corpo);
    DBText1->setObjectName(QStringLiteral("DBText1"));
    DBText1->bind(fonte, QStringLiteral("ID_INTEGRACAO_RECURSO"));
    destaca(DBText1);
    poe(DBText1, 0);

    lbApi = rotulo("lbApi");
    DBE_API = edita("DBE_API", "ID_INTEGRACAO_API");
    DBE_API->installEventFilter(this);
    // An API code is a whole number: nothing else can be typed.
    DBE_API->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), DBE_API));
    DBE_API->onExit = [this](QWidget*) { DBE_APIExit(); };
    b_api = new korva::ui::ToolButton(corpo, {{21, 21}, Qt::ToolButtonIconOnly, 16});
    b_api->setObjectName(QStringLiteral("b_api"));
    b_api->setGlyph(korva::ui::Glyph::Find);
    onClick(b_api, [this] { b_apiClick(); });
    DBT_API = new korva::ui::DBText(corpo);
    DBT_API->setObjectName(QStringLiteral("DBT_API"));
    DBT_API->bind(fonte, QStringLiteral("NOME_API"));
    destaca(DBT_API);
    QHBoxLayout* api = poe(DBE_API, 72);
    api->insertWidget(1, b_api);
    api->insertWidget(2, DBT_API, 1);

    lbRecurso = rotulo("lbRecurso");
    DBE_Recurso = edita("DBE_Recurso", "NOME_RECURSO");
    poe(DBE_Recurso, 300);
    lbConsumo = rotulo("lbConsumo");
    DBC_Consumo = escolhe("DBC_Consumo", "FORMA_CONSUMO");
    poe(DBC_Consumo, 160);
    lbMetodo = rotulo("lbMetodo");
    DBC_Metodo = escolhe("DBC_Metodo", "METODO");
    poe(DBC_Metodo, 160);
    lbAlvo = rotulo("lbAlvo");
    DBE_StoredProcedure = edita("DBE_StoredProcedure", "STORED_PROCEDURE");
    poe(DBE_StoredProcedure, 469);
    lbFrequencia = rotulo("lbFrequencia");
    DBE_Frequencia = edita("DBE_Frequencia", "FREQUENCIA");
    lbMinutos = new QLabel(corpo);
    lbMinutos->setObjectName(QStringLiteral("lbMinutos"));
    poe(DBE_Frequencia, 72)->insertWidget(1, lbMinutos);
    lbPonteiro = rotulo("lbPonteiro");
    DBE_Ponteiro = edita("DBE_Ponteiro", "PONTEIRO_INTEGRACAO");
    poe(DBE_Ponteiro, 140);

    cb_resolve = marca("cb_resolve", "RESOLVE_AUTOMATICO");
    cbCargaInicial = marca("cbCargaInicial", "CARGA_INICIAL");
    cxGravarLogSubItem = marca("cxGravarLogSubItem", "GRAVAR_LOG_SUBITEM");
    grade->setRowStretch(linha, 1);
    grade->setColumnStretch(1, 1);
    formLayout()->addWidget(corpo, 1);
}

void TF_ConsoleIntegracaoDetalhe::defineOrdemTab() {
    const QList<QWidget*> ordem = {
        DBE_API, DBE_Recurso, DBC_Consumo, DBC_Metodo, DBE_StoredProcedure, DBE_Frequencia,    DBE_Ponteiro,
        B_Novo,  B_Grava,     B_Sair,      cb_resolve, cbCargaInicial,      cxGravarLogSubItem};
    for (qsizetype i = 1; i < ordem.size(); ++i)
        setTabOrder(ordem[i - 1], ordem[i]);
}

void TF_ConsoleIntegracaoDetalhe::retranslateUi() {
    TF_DetailGrid5::retranslateUi();
    setWindowTitle(tr("Console de Integração"));
    lbId->setText(tr("ID"));
    lbApi->setText(tr("API"));
    lbRecurso->setText(tr("Recurso"));
    lbConsumo->setText(tr("Forma de Consumo"));
    lbMetodo->setText(tr("Metodo"));
    lbAlvo->setText(tr("Alvo"));
    lbFrequencia->setText(tr("Frequência"));
    lbMinutos->setText(tr("Minutos"));
    lbPonteiro->setText(tr("Ponteiro de Integração"));
    DBC_Consumo->setItems({tr("Stored Procedure"), tr("REST"), tr("SOAP")},
                          {integracao::FormaConsumo::StoredProcedure, integracao::FormaConsumo::Rest,
                           integracao::FormaConsumo::Soap});
    DBC_Metodo->setItems({tr("Intervalo de Tempo"), tr("Sob Demanda")},
                         {integracao::Metodo::IntervaloTempo, integracao::Metodo::SobDemanda});
    cb_resolve->setText(tr("Resolver pendências de integração automáticamente"));
    cbCargaInicial->setText(tr("Executa Carga Inicial"));
    cxGravarLogSubItem->setText(tr("Gravar log em sub-itens"));
}

korva::db::Field& TF_ConsoleIntegracaoDetalhe::campo(const QString& nome) const {
    return m_console->MainTable->fieldByName(nome);
}

void TF_ConsoleIntegracaoDetalhe::FormCreate() {
    TF_DetailGrid5::FormCreate();
    FirstTabField = DBE_API;
}

void TF_ConsoleIntegracaoDetalhe::FormShow() {
    TF_DetailGrid5::FormShow();
    UsuarioAdm = m_console->VerificaUsuarioAdmin();
    if (m_console->acao != QLatin1String("alterar"))
        return;
    const bool administra = UsuarioAdm && campo(QStringLiteral("ADMIN")).asInteger() == 1;
    for (QWidget* controle : {static_cast<QWidget*>(DBE_API), static_cast<QWidget*>(DBE_Recurso),
                              static_cast<QWidget*>(DBC_Consumo), static_cast<QWidget*>(DBC_Metodo),
                              static_cast<QWidget*>(DBE_StoredProcedure), static_cast<QWidget*>(DBE_Ponteiro),
                              static_cast<QWidget*>(cb_resolve), static_cast<QWidget*>(b_api)})
        controle->setEnabled(administra);
    // Its shortcut would save and start a new resource all the same.
    B_Novo->setEnabled(false);
    Novo1->setEnabled(false);
}

bool TF_ConsoleIntegracaoDetalhe::eventFilter(QObject* watched, QEvent* event) {
    if (watched == DBE_API && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        korva::app::Application::guard([&] { DBE_APIKeyDown(key); });
        return key == Qt::Key_F3;
    }
    return TF_DetailGrid5::eventFilter(watched, event);
}

void TF_ConsoleIntegracaoDetalhe::DBE_APIKeyDown(int key) {
    if (key == Qt::Key_F3)
        b_api->click();
}

void TF_ConsoleIntegracaoDetalhe::b_apiClick() {
    if (!UsuarioAdm)
        return;
    DBE_API->setFocus();
    const QVariant codigo =
        F_PesquisaGlobal2->Open(integracao::selectApisAdministradas(), 1, 2, 2, pgWordSearch);
    if (codigo.isNull())
        return;
    campo(QStringLiteral("ID_INTEGRACAO_API")).setValue(codigo);
    DBE_APIExit();
}

void TF_ConsoleIntegracaoDetalhe::DBE_APIExit() {
    korva::db::Field& api = campo(QStringLiteral("ID_INTEGRACAO_API"));
    // A new or changed code must name an API the user administers; an unchanged one is kept as it is.
    const bool novo = m_console->MainTable->state() == DataSetState::Insert || api.value() != api.oldValue();
    const QVariant nome = BuscaValor(QStringLiteral("KORVA_MAT.INTEGRACAO_API"), QStringLiteral("NOME"),
                                     QStringLiteral("ID_INTEGRACAO_API"),
                                     novo ? integracao::condicaoApiAdministrada() : QString(), api.asFloat());
    campo(QStringLiteral("NOME_API")).setValue(nome);
    if (nome.isNull() || nome.toString().isEmpty())
        api.clear();
}
