#include "console/U_ConsoleIntegracao.h"

#include "common/U_Funcoes.h"
#include "console/U_ConsoleIntegracaoDetalhe.h"
#include "console/U_ConsoleIntegracaoDetalheLog.h"
#include "console/U_IntegracaoSchema.h"
#include "platform/app/Error.h"
#include "platform/db/Field.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/GridView.h"
#include "platform/ui/LookupComboBox.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Style.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <memory>

QPointer<TF_ConsoleIntegracao> F_ConsoleIntegracao;

namespace {

using korva::db::DataSetState;
using korva::db::Field;
using korva::db::FieldType;
using korva::db::Query;
using korva::ui::GridColumn;
namespace integracao = korva::integracao;

const QString DataBase = QStringLiteral("Data_Base");

QColor corJobParado() {
    return korva::ui::fromTColor(11448063);
}

// A temporary query on the shared connection with its parameters bound.
std::unique_ptr<Query> consulta(const QStringList& sql, const QVariantMap& parametros = {}) {
    auto query = std::make_unique<Query>(DataBase);
    query->setSql(sql);
    for (auto it = parametros.begin(); it != parametros.end(); ++it)
        query->paramByName(it.key()).setValue(it.value());
    return query;
}

// First column of the first row; null when there is none.
QVariant valor(const QStringList& sql, const QVariantMap& parametros = {}) {
    const auto query = consulta(sql, parametros);
    query->open();
    return query->isEmpty() ? QVariant() : query->field(0).value();
}

void executa(const QStringList& sql, const QVariantMap& parametros = {}) {
    consulta(sql, parametros)->execSql();
}

// A null and a value differ, two nulls are equal.
bool alterado(const Field& campo) {
    const QVariant antes = campo.oldValue();
    if (campo.isNull() || antes.isNull())
        return campo.isNull() != antes.isNull();
    return campo.value() != antes;
}

GridColumn estiloA(GridColumn coluna) {
    coluna.headerBackground = korva::ui::fromTColor(10841658);
    coluna.headerForeground = Qt::white;
    coluna.headerFont = korva::ui::namedFont(QStringLiteral("Verdana"), 8);
    return coluna;
}

GridColumn oculta(GridColumn coluna) {
    coluna.visible = false;
    return coluna;
}

GridColumn coluna(const QString& campo, int largura) {
    return GridColumn::text(QStringLiteral("view_Recurso") + campo, {}, campo, largura);
}

// Captions by position, in the source language; retranslateUi puts them on the columns.
const char* const legendas[] = {
    QT_TRANSLATE_NOOP("TF_ConsoleIntegracao", "API"),
    QT_TRANSLATE_NOOP("TF_ConsoleIntegracao", "Recurso"),
    QT_TRANSLATE_NOOP("TF_ConsoleIntegracao", "Método"),
    QT_TRANSLATE_NOOP("TF_ConsoleIntegracao", "JOB"),
    QT_TRANSLATE_NOOP("TF_ConsoleIntegracao", "Última Execução"),
    QT_TRANSLATE_NOOP("TF_ConsoleIntegracao", "Próxima Execução"),
    QT_TRANSLATE_NOOP("TF_ConsoleIntegracao", "Última Mensagem"),
    QT_TRANSLATE_NOOP("TF_ConsoleIntegracao", "Forma Consumo"),
    QT_TRANSLATE_NOOP("TF_ConsoleIntegracao", "Url Completa"),
    QT_TRANSLATE_NOOP("TF_ConsoleIntegracao", "Frequência(Min.)"),
    QT_TRANSLATE_NOOP("TF_ConsoleIntegracao", "Stored Procedure / Sufixo da API"),
    "",
    "",
};

struct Obrigatorio {
    const char* campo;
    const char* mensagem;
};
const Obrigatorio obrigatorios[] = {
    {"ID_INTEGRACAO_API",
     QT_TRANSLATE_NOOP("TF_ConsoleIntegracao", "A API de integração deve ser informada!")},
    {"NOME_RECURSO", QT_TRANSLATE_NOOP("TF_ConsoleIntegracao", "O nome do recurso deve ser informado!")},
    {"FORMA_CONSUMO", QT_TRANSLATE_NOOP("TF_ConsoleIntegracao", "A Forma de Consumo deve ser informada!")},
    {"METODO", QT_TRANSLATE_NOOP("TF_ConsoleIntegracao", "O Método deve ser informado!")},
    {"STORED_PROCEDURE", QT_TRANSLATE_NOOP("TF_ConsoleIntegracao", "O Alvo deve ser informado!")},
};

// Columns whose change rebuilds the job, in the order they are compared.
const char* const camposDoJob[] = {"ID_INTEGRACAO_API", "FREQUENCIA", "METODO", "FORMA_CONSUMO",
                                   "STORED_PROCEDURE"};

} // namespace

TF_ConsoleIntegracao::TF_ConsoleIntegracao(QWidget* parent) : TF_EntryGrid5(parent) {
    setObjectName(QStringLiteral("F_ConsoleIntegracao"));
    configuraConsultas();
    criaFiltro();
    auto* corpo = new QHBoxLayout;
    corpo->setContentsMargins(0, 0, 0, 0);
    corpo->setSpacing(0);
    auto* esquerda = new QVBoxLayout;
    esquerda->setContentsMargins(0, 0, 0, 0);
    esquerda->setSpacing(0);
    criaGrade();
    esquerda->addWidget(grd_Recurso, 1);
    esquerda->addWidget(pnRodape);
    corpo->addLayout(esquerda, 1);
    criaBotoes();
    corpo->addWidget(Panel3);
    formLayout()->addWidget(pFiltro);
    formLayout()->addLayout(corpo, 1);

    // The console neither filters nor prints; their shortcuts go with the buttons.
    for (QWidget* botao : {static_cast<QWidget*>(B_Filtro), static_cast<QWidget*>(B_Print)}) {
        botao->setEnabled(false);
        botao->setVisible(false);
    }
    Filtro1->setEnabled(false);
    Imprime1->setEnabled(false);
    B_Pesquisa_Principal->setVisible(true);
    B_Pesquisa_Principal->setEnabled(false);
    retranslateUi();
}

TF_ConsoleIntegracao::~TF_ConsoleIntegracao() = default;

void TF_ConsoleIntegracao::configuraConsultas() {
    MainTable->setSql(integracao::selectRecursos());
    // Job dates come through an outer join: their type is fixed here rather than guessed per row.
    MainTable->setFieldDefs({{QStringLiteral("LAST_DATE"), FieldType::DateTime},
                             {QStringLiteral("NEXT_DATE"), FieldType::DateTime}});
    UPD_MainTable->setInsertSql(integracao::insertRecurso());
    UPD_MainTable->setModifySql(integracao::modifyRecurso());
    UPD_MainTable->setDeleteSql(integracao::deleteRecurso());
    MainTable->beforeOpen = [this](Query&) { MainTableBeforeOpen(); };
    MainTable->afterScroll = [this](Query&) { MainTableAfterScroll(); };
    MainTable->onNewRecord = [this](Query&) { MainTableNewRecord(); };
    MainTable->beforePost = [this](Query&) { MainTableBeforePost(); };
    MainTable->beforeDelete = [this](Query&) { MainTableBeforeDelete(); };
    DS_MainTable->onStateChange = [this](korva::db::DataSource&) { DS_MainTableStateChange(); };

    Q_Filtro = new Query(DataBase, this);
    Q_Filtro->setObjectName(QStringLiteral("Q_Filtro"));
    Q_Filtro->setSql(integracao::selectFiltroApis());
    DS_Filtro = new korva::db::DataSource(Q_Filtro, this);
    DS_Filtro->setObjectName(QStringLiteral("DS_Filtro"));
}

void TF_ConsoleIntegracao::criaFiltro() {
    pFiltro = new QWidget(this);
    pFiltro->setObjectName(QStringLiteral("pFiltro"));
    pFiltro->setFixedHeight(30);
    auto* linha = new QHBoxLayout(pFiltro);
    linha->setContentsMargins(8, 3, 8, 3);
    lbApi = new QLabel(pFiltro);
    lbApi->setObjectName(QStringLiteral("lbApi"));
    cxApi = new korva::ui::LookupComboBox(pFiltro);
    cxApi->setObjectName(QStringLiteral("cxApi"));
    cxApi->setFixedWidth(235);
    cxApi->setListSource(DS_Filtro, QStringLiteral("ID_INTEGRACAO_API"), QStringLiteral("NOME"));
    connect(cxApi, &korva::ui::LookupComboBox::picked, this,
            [this] { korva::app::Application::guard([this] { cxApiClick(); }); });
    linha->addWidget(lbApi);
    linha->addWidget(cxApi);
    linha->addStretch(1);
}

void TF_ConsoleIntegracao::criaGrade() {
    grd_Recurso = new QFrame(this);
    grd_Recurso->setObjectName(QStringLiteral("grd_Recurso"));
    auto* layout = new QVBoxLayout(grd_Recurso);
    layout->setContentsMargins(0, 0, 0, 0);
    view_Recurso = new korva::ui::GridView(grd_Recurso);
    view_Recurso->setObjectName(QStringLiteral("view_Recurso"));
    layout->addWidget(view_Recurso);

    GridColumn url = GridColumn::memo(QStringLiteral("view_RecursoURL"), {}, QStringLiteral("URL"), 341);
    url.headerBackground = Qt::white;
    view_Recurso->setColumns({
        coluna(QStringLiteral("NOME_API"), 90),
        coluna(QStringLiteral("NOME_RECURSO"), 161),
        coluna(QStringLiteral("METODO_DESCRICAO"), 118),
        estiloA(coluna(QStringLiteral("ID_JOB"), 69)),
        estiloA(coluna(QStringLiteral("LAST_DATE"), 108)),
        estiloA(coluna(QStringLiteral("NEXT_DATE"), 110)),
        GridColumn::memo(QStringLiteral("view_RecursoULTIMA_MENSAGEM"), {}, QStringLiteral("ULTIMA_MENSAGEM"),
                         268),
        coluna(QStringLiteral("FORMA_CONSUMO_DESCRICAO"), 104),
        url,
        estiloA(coluna(QStringLiteral("FREQUENCIA"), 100)),
        coluna(QStringLiteral("STORED_PROCEDURE"), 257),
        oculta(coluna(QStringLiteral("ID_INTEGRACAO_RECURSO"), 64)),
        oculta(coluna(QStringLiteral("BROKEN"), 64)),
    });
    view_Recurso->setBands({QString()});
    view_Recurso->setBandHeaderVisible(false);
    view_Recurso->setRowIndicatorVisible(true);
    view_Recurso->setColumnFiltering(false);
    view_Recurso->setReadOnly(true);
    view_Recurso->setRowColors(korva::ui::fromTColor(13160660), Qt::white);
    view_Recurso->setCellFont(korva::ui::namedFont(QStringLiteral("Verdana"), 8));
    view_Recurso->setCustomDraw([this](const korva::ui::CellContext& cell, korva::ui::CellStyle& style) {
        view_RecursoCustomDrawCell(cell, style);
    });
    view_Recurso->setDataSource(DS_MainTable);
    connect(view_Recurso, &QAbstractItemView::doubleClicked, this,
            [this] { korva::app::Application::guard([this] { view_RecursoDblClick(); }); });

    pnRodape = new QWidget(this);
    pnRodape->setObjectName(QStringLiteral("pnRodape"));
    pnRodape->setFixedHeight(20);
    auto* rodape = new QHBoxLayout(pnRodape);
    rodape->setContentsMargins(4, 2, 4, 2);
    pnJobParado = new QFrame(pnRodape);
    pnJobParado->setObjectName(QStringLiteral("pnJobParado"));
    pnJobParado->setFixedSize(12, 12);
    pnJobParado->setAutoFillBackground(true);
    QPalette cor = pnJobParado->palette();
    cor.setColor(QPalette::Window, corJobParado());
    pnJobParado->setPalette(cor);
    lbJobParado = new QLabel(pnRodape);
    lbJobParado->setObjectName(QStringLiteral("lbJobParado"));
    rodape->addWidget(pnJobParado);
    rodape->addWidget(lbJobParado);
    rodape->addStretch(1);
}

void TF_ConsoleIntegracao::criaBotoes() {
    Panel3 = new QWidget(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setFixedWidth(76);
    auto* coluna = new QVBoxLayout(Panel3);
    coluna->setContentsMargins(1, 4, 1, 4);
    const korva::ui::ButtonStyle estilo{{74, 40}, Qt::ToolButtonTextUnderIcon, 16};
    auto cria = [&](const char* nome, korva::ui::Glyph glyph) {
        auto* botao = new korva::ui::ToolButton(Panel3, estilo);
        botao->setObjectName(QLatin1String(nome));
        botao->setGlyph(glyph);
        coluna->addWidget(botao);
        return botao;
    };
    B_IniciarJob = cria("B_IniciarJob", korva::ui::Glyph::Clock);
    B_Executar = cria("B_Executar", korva::ui::Glyph::Execute);
    B_Detalhe = cria("B_Detalhe", korva::ui::Glyph::Details);
    B_CargaInicial = cria("B_CargaInicial", korva::ui::Glyph::Insert);
    coluna->addStretch(1);
    B_IniciarJob->setEnabled(false);
    B_Executar->setEnabled(false);
    onClick(B_IniciarJob, [this] { B_IniciarJobClick(); });
    onClick(B_Executar, [this] { B_ExecutarClick(); });
    onClick(B_Detalhe, [this] { B_DetalheClick(); });
    onClick(B_CargaInicial, [this] { B_CargaInicialClick(); });
}

void TF_ConsoleIntegracao::retranslateUi() {
    TF_EntryGrid5::retranslateUi();
    setWindowTitle(tr("Console de Integração"));
    lbApi->setText(tr("API"));
    lbJobParado->setText(tr("Job parado"));
    B_IniciarJob->setText(tr("Iniciar Job"));
    B_Executar->setText(tr("Executar"));
    B_Detalhe->setText(tr("&Detalhes"));
    B_Detalhe->setToolTip(tr("Visualizar os detalhes de registros realizados pela operação selecionada"));
    B_CargaInicial->setText(tr("Carga Inicial"));
    for (int i = 0; i < int(std::size(legendas)); ++i)
        view_Recurso->column(i).caption = tr(legendas[i]);
    view_Recurso->applyColumns();
    mostraListaVazia();
    if (Q_Filtro->active()) {
        Q_Filtro->close();
        Q_Filtro->paramByName(QStringLiteral("TODAS")).setAsString(tr("Todas"));
        Q_Filtro->open();
    }
}

void TF_ConsoleIntegracao::mostraListaVazia() {
    view_Recurso->setEmptyText(
        m_usuario.isEmpty() ? QString() : tr("Nenhum recurso visível para o usuário %1").arg(m_usuario));
}

bool TF_ConsoleIntegracao::VerificaUsuarioAdmin() {
    return valor(integracao::contaAdministracoes()).toInt() > 0;
}

void TF_ConsoleIntegracao::AtualizaBotoes() {
    const bool temLinha = MainTable->active() && !MainTable->isEmpty();
    auto texto = [&](const QString& campo) {
        return temLinha ? MainTable->fieldByName(campo).asString() : QString();
    };
    auto inteiro = [&](const QString& campo) {
        return temLinha ? MainTable->fieldByName(campo).asInteger() : 0;
    };
    B_Executar->setEnabled(texto(QStringLiteral("METODO")) == integracao::Metodo::SobDemanda &&
                           texto(QStringLiteral("FORMA_CONSUMO")) ==
                               integracao::FormaConsumo::StoredProcedure);
    B_IniciarJob->setEnabled(inteiro(QStringLiteral("ID_JOB")) > 0);
    B_CargaInicial->setVisible(inteiro(QStringLiteral("CARGA_INICIAL")) == 1);
}

void TF_ConsoleIntegracao::reabreMainTable() {
    MainTable->close();
    MainTable->open();
}

void TF_ConsoleIntegracao::FormShow() {
    TF_EntryGrid5::FormShow();
    m_usuario = valor(integracao::usuarioConectado()).toString();
    mostraListaVazia();
    korva::ui::showMaximized(this);
    reabreMainTable();
    view_Recurso->setFocus();
    AtualizaBotoes();
    cxApi->setKeyValue(0);
    Q_Filtro->close();
    Q_Filtro->paramByName(QStringLiteral("TODAS")).setAsString(tr("Todas"));
    Q_Filtro->open();
}

void TF_ConsoleIntegracao::cxApiClick() {
    reabreMainTable();
}

void TF_ConsoleIntegracao::MainTableBeforeOpen() {
    AlternaBlocoSQL(*MainTable, {integracao::BlocoApi}, false);
    const QVariant chave = cxApi->keyValue();
    if (!chave.isNull() && chave.toDouble() > 0) {
        AlternaBlocoSQL(*MainTable, {integracao::BlocoApi}, true);
        MainTable->paramByName(QStringLiteral("ID_INTEGRACAO_API")).setAsFloat(chave.toDouble());
    }
}

void TF_ConsoleIntegracao::MainTableAfterScroll() {
    AtualizaBotoes();
}

void TF_ConsoleIntegracao::MainTableAfterPost() {
    TF_EntryGrid5::MainTableAfterPost();
    AtualizaBotoes();
}

void TF_ConsoleIntegracao::DS_MainTableStateChange() {
    B_Detalhe->setEnabled(MainTable->state() == DataSetState::Browse && !MainTable->isEmpty());
}

void TF_ConsoleIntegracao::MainTableNewRecord() {
    MainTable->fieldByName(QStringLiteral("RESOLVE_AUTOMATICO")).setAsInteger(1);
    MainTable->fieldByName(QStringLiteral("FORMA_CONSUMO"))
        .setAsString(integracao::FormaConsumo::StoredProcedure);
    MainTable->fieldByName(QStringLiteral("METODO")).setAsString(integracao::Metodo::IntervaloTempo);
    MainTable->fieldByName(QStringLiteral("FREQUENCIA")).setAsInteger(0);
    MainTable->fieldByName(QStringLiteral("CARGA_INICIAL")).setAsInteger(0);
}

QWidget* TF_ConsoleIntegracao::janelaAtiva() {
    if (F_ConsoleIntegracaoDetalhe && F_ConsoleIntegracaoDetalhe->isVisible())
        return F_ConsoleIntegracaoDetalhe;
    return this;
}

void TF_ConsoleIntegracao::recusa(const QString& texto) {
    korva::ui::showMessage(korva::ui::messageContext(this), janelaAtiva(), korva::ui::MessageKind::Warning,
                           texto);
    throw korva::SilentAbort();
}

void TF_ConsoleIntegracao::MainTableBeforePost() {
    for (const Obrigatorio& obrigatorio : obrigatorios)
        if (MainTable->fieldByName(QLatin1String(obrigatorio.campo)).isNull())
            recusa(tr(obrigatorio.mensagem));
    // A job needs an interval: without one the database would refuse the job's text.
    if (MainTable->fieldByName(QStringLiteral("METODO")).asString() == integracao::Metodo::IntervaloTempo &&
        MainTable->fieldByName(QStringLiteral("FREQUENCIA")).isNull())
        recusa(tr("A Frequência deve ser informada!"));
    if (reconstroiJob()) {
        removeJob();
        if (MainTable->fieldByName(QStringLiteral("METODO")).asString() == integracao::Metodo::IntervaloTempo)
            criaJob();
        else
            MainTable->fieldByName(QStringLiteral("ID_JOB")).clear();
    }
    gravaOpcoes();
}

// The editor's two options are stored as 0 or 1 on every save, whatever the row held before.
void TF_ConsoleIntegracao::gravaOpcoes() {
    auto grava = [this](const QString& campo, const QAbstractButton* caixa) {
        Field& f = MainTable->fieldByName(campo);
        const bool marcado = caixa ? caixa->isChecked() : f.asInteger() == 1;
        f.setAsInteger(marcado ? 1 : 0);
    };
    const TF_ConsoleIntegracaoDetalhe* editor = F_ConsoleIntegracaoDetalhe;
    grava(QStringLiteral("CARGA_INICIAL"), editor ? editor->cbCargaInicial : nullptr);
    grava(QStringLiteral("GRAVAR_LOG_SUBITEM"), editor ? editor->cxGravarLogSubItem : nullptr);
}

bool TF_ConsoleIntegracao::reconstroiJob() const {
    if (MainTable->state() == DataSetState::Insert)
        return true;
    for (const char* campo : camposDoJob)
        if (alterado(MainTable->fieldByName(QLatin1String(campo))))
            return true;
    return false;
}

// Drops the row's job when the job queue still holds it.
void TF_ConsoleIntegracao::removeJob() {
    const Field& idJob = MainTable->fieldByName(QStringLiteral("ID_JOB"));
    if (idJob.isNull())
        return;
    const qint64 job = idJob.asLargeInt();
    if (valor(integracao::existeJob(), {{QStringLiteral("JOB"), double(job)}}).toInt() > 0)
        executa(integracao::blocoDropJob(job));
}

// The job keeps its number; a resource without one takes the next free number of the queue.
void TF_ConsoleIntegracao::criaJob() {
    Field& idJob = MainTable->fieldByName(QStringLiteral("ID_JOB"));
    const QVariant frequencia = MainTable->fieldByName(QStringLiteral("FREQUENCIA")).value();
    const qint64 job = idJob.isNull() ? valor(integracao::proximoJob()).toLongLong() : idJob.asLargeInt();
    const auto bloco = consulta(integracao::blocoCriarJob());
    bloco->paramByName(QStringLiteral("p_nextDate"))
        .setAsDateTime(integracao::primeiraExecucao(DataHoraServidor(), frequencia));
    bloco->paramByName(QStringLiteral("p_interval")).setAsString(integracao::textoIntervalo(frequencia));
    bloco->paramByName(QStringLiteral("job")).setAsFloat(double(job));
    bloco->paramByName(QStringLiteral("p_what"))
        .setAsString(
            integracao::textoJob(MainTable->fieldByName(QStringLiteral("STORED_PROCEDURE")).asString()));
    bloco->execSql();
    idJob.setValue(double(job));
}

void TF_ConsoleIntegracao::MainTableBeforeDelete() {
    removeJob();
    AtualizaBotoes();
}

void TF_ConsoleIntegracao::B_NovoClick() {
    if (!VerificaUsuarioAdmin())
        recusa(tr("Operação permitida somente a usuários administradores de API."));
    acao = QStringLiteral("incluir");
    {
        const auto editor = korva::framework::makeForm<TF_ConsoleIntegracaoDetalhe>(this);
        F_ConsoleIntegracaoDetalhe = editor.get();
        editor->NovoRegistro(MainTable);
    }
    reabreMainTable();
}

void TF_ConsoleIntegracao::B_AlteraClick() {
    TF_EntryGrid5::B_AlteraClick();
    acao = QStringLiteral("alterar");
    {
        const auto editor = korva::framework::makeForm<TF_ConsoleIntegracaoDetalhe>(this);
        F_ConsoleIntegracaoDetalhe = editor.get();
        editor->AlteraRegistro(MainTable);
    }
    B_LocalizaClick();
}

void TF_ConsoleIntegracao::B_ExcluiClick() {
    if (!VerificaUsuarioAdmin())
        recusa(tr("Operação permitida somente a usuários administradores de API."));
    if (MainTable->fieldByName(QStringLiteral("ADMIN")).asInteger() == 0)
        recusa(tr("Operação permitida somente a usuários administradores dessa API."));
    const QVariant id = MainTable->fieldByName(QStringLiteral("ID_INTEGRACAO_RECURSO")).value();
    if (valor(integracao::existeLog(), {{QStringLiteral("ID_INTEGRACAO_RECURSO"), id}}).toInt() > 0)
        recusa(tr("Exclusão não permitida! Existem registros de log dessa integração."));
    TF_EntryGrid5::B_ExcluiClick();
    const auto editor = korva::framework::makeForm<TF_ConsoleIntegracaoDetalhe>(this);
    F_ConsoleIntegracaoDetalhe = editor.get();
    editor->ExcluiRegistro(MainTable, true);
}

void TF_ConsoleIntegracao::B_LocalizaClick() {
    TF_EntryGrid5::B_LocalizaClick();
    const QVariant id = MainTable->active() && !MainTable->isEmpty()
                            ? MainTable->fieldByName(QStringLiteral("ID_INTEGRACAO_RECURSO")).value()
                            : QVariant();
    reabreMainTable();
    if (!id.isNull())
        MainTable->locate(QStringLiteral("ID_INTEGRACAO_RECURSO"), id);
}

void TF_ConsoleIntegracao::executaBloco(const QStringList& bloco, const QVariantMap& parametros) {
    QString falha;
    bool falhou = false;
    try {
        const korva::ui::WaitCursor espera;
        executa(bloco, parametros);
    } catch (const std::exception& erro) {
        falhou = true;
        falha = QString::fromUtf8(erro.what());
    }
    korva::ui::information(this, falhou ? tr("Integrações falharam. ") + tr("Erro: ") + falha
                                        : tr("Execução das integrações concluida."));
}

void TF_ConsoleIntegracao::B_ExecutarClick() {
    executaBloco(
        integracao::blocoExecutar(MainTable->fieldByName(QStringLiteral("STORED_PROCEDURE")).asString()));
}

void TF_ConsoleIntegracao::B_IniciarJobClick() {
    executaBloco(integracao::blocoExecutaJob(MainTable->fieldByName(QStringLiteral("ID_JOB")).asLargeInt()));
    B_LocalizaClick();
}

void TF_ConsoleIntegracao::B_CargaInicialClick() {
    const QString procedimento = integracao::procedimentoCargaInicial(
        MainTable->fieldByName(QStringLiteral("STORED_PROCEDURE")).asString());
    const Field& ponteiro = MainTable->fieldByName(QStringLiteral("PONTEIRO_INTEGRACAO"));
    if (!ponteiro.isNull() &&
        korva::ui::confirm(this,
                           tr("Os dados já foram integrados pela última vez em ") + ponteiro.asString() +
                               tr(". Deseja realmente enviar todos os dados novamente?"),
                           korva::ui::Buttons::YesNo, korva::ui::Answer::No) != korva::ui::Answer::Yes)
        return;
    executaBloco(
        integracao::blocoCargaInicial(procedimento),
        {{QStringLiteral("ID"), MainTable->fieldByName(QStringLiteral("ID_INTEGRACAO_RECURSO")).asFloat()},
         {QStringLiteral("INICIAL"), QStringLiteral("S")}});
    B_LocalizaClick();
}

void TF_ConsoleIntegracao::B_DetalheClick() {
    // The list is not repainted for what the viewer changes; it is read again once when it closes.
    MainTable->disableControls();
    const auto reativa = qScopeGuard([this] {
        MainTable->enableControls();
        DS_MainTableStateChange();
    });
    abreVisualizadorLog();
    B_LocalizaClick();
}

void TF_ConsoleIntegracao::abreVisualizadorLog() {
    const auto visualizador = korva::framework::makeForm<TF_ConsoleIntegracaoDetalheLog>(
        this, korva::app::Application::instance().owner());
    visualizador->exec();
}

void TF_ConsoleIntegracao::view_RecursoDblClick() {
    B_Altera->click();
}

void TF_ConsoleIntegracao::view_RecursoCustomDrawCell(const korva::ui::CellContext& cell,
                                                      korva::ui::CellStyle& style) {
    if (cell.text(QStringLiteral("BROKEN")) == integracao::JobParado) {
        style.background = corJobParado();
        style.foreground = Qt::black;
    }
}
