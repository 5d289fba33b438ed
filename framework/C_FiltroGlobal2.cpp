/*
 * Lets the user edit a table of filter criteria and rewrites the SQL of a list's query from it.
 * Filtro saves the query's parameter values, shows the dialog and, once accepted, calls aplica,
 * which reads the rows, builds the conditions and tries them on QryTeste before it changes the
 * list's query. OK becomes true only after that query has opened, and callers use it to decide
 * whether to keep the criteria. The criteria sit in a query without a real table, set up by
 * preparaTabelaCriterios and carried between windows by copiaCriterios.
 */
#include "framework/C_FiltroGlobal2.h"

#include "framework/C_FiltroCriterios.h"
#include "framework/C_OrdenacaoSql.h"
#include "framework/DBCtrlGrid.h"

#include "platform/ui/Desktop.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Style.h"

#include <QEvent>
#include <QLabel>
#include <QScopeGuard>
#include <QVBoxLayout>

using korva::db::DataSetState;
using korva::db::FieldType;
using korva::db::Query;
using korva::framework::TipoValor;

namespace korva::framework {

// Makes an editable table out of a SELECT from DUAL that returns no rows. The column order is part
// of the contract, because copiaCriterios copies by index; maiusculas changes nothing but the case
// of the names.
void preparaTabelaCriterios(Query& q, korva::db::UpdateSql& upd, bool maiusculas) {
    const std::pair<const char*, int> colunas[] = {
        {"conector", 2}, {"campo", 30}, {"operador", 15}, {"valor1", 40}, {"valor2", 40}};
    QStringList selecao;
    for (const auto& [nome, largura] : colunas) {
        const QString campo = maiusculas ? QString::fromLatin1(nome).toUpper() : QString::fromLatin1(nome);
        // The literal of spaces gives the column its width: conector with 2 becomes two quoted
        // spaces followed by the name.
        selecao.append(QStringLiteral("'%1' %2").arg(QString(largura, QLatin1Char(' ')), campo));
        q.addFieldDef(campo, FieldType::String);
    }
    q.setDatabaseName(QStringLiteral("Data_base"));
    q.setSql(QStringList{QStringLiteral("SELECT ") + selecao.join(QStringLiteral(", ")),
                         QStringLiteral("FROM DUAL WHERE 1 = 0")});
    // Each statement is just an SQL comment: there is no table to write to, and the rows stay in
    // the update cache.
    upd.setModifySql({QStringLiteral("/* inserido para permitir alterar */")});
    upd.setInsertSql({QStringLiteral("/* inserido para permitir inserir */")});
    upd.setDeleteSql({QStringLiteral("/* inserido para permitir excluir */")});
    q.setCachedUpdates(true);
    q.setUpdateObject(&upd);
}

// Closing and opening empties the destination, so the copy replaces its rows instead of adding to
// them; a closed source leaves it open and empty. Afterwards the source stands at its end and the
// destination on the last copied row.
void copiaCriterios(Query& origem, Query& destino) {
    destino.close();
    destino.open();
    if (!origem.active())
        return;
    for (origem.first(); !origem.eof(); origem.next()) {
        destino.append();
        // By position, since the two tables name their columns in different case.
        for (int i = 0; i < std::min(origem.fieldCount(), destino.fieldCount()); ++i)
            destino.field(i).setValue(origem.field(i).value());
        destino.post();
    }
}

} // namespace korva::framework

namespace {

const QString kNulo = QStringLiteral("NULO");
const QString kEntre = QStringLiteral("ENTRE");

// A column the query does not have counts as Unknown and, like the numeric types, is bound as
// written, which leaves the conversion or the refusal to the database.
TipoValor tipoDe(const Query& tabela, const QString& campo) {
    const korva::db::Field* field = tabela.findField(campo);
    switch (field ? field->dataType() : FieldType::Unknown) {
    case FieldType::String:
    case FieldType::Memo:
        return TipoValor::Texto;
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime:
        return TipoValor::Data;
    default:
        return TipoValor::ComoEscrito;
    }
}

void permiteEdicao(QLineEdit* edit, bool editavel) {
    edit->setReadOnly(!editavel);
    edit->setCursor(editavel ? Qt::IBeamCursor : Qt::ForbiddenCursor);
}

} // namespace

TF_FiltroGlobal2::TF_FiltroGlobal2(QWidget* parent) : Form(parent) {
    setObjectName(QStringLiteral("F_FiltroGlobal2"));
    setWindowTitle(QStringLiteral("Filtro"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFont(korva::ui::platformFont(8));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Panel_ToolBar = new korva::ui::ToolBarFrame(this, korva::ui::ButtonStyle::glyphBeside());
    layout->addWidget(Panel_ToolBar);
    ToolBar1 = Panel_ToolBar->toolBar();
    B_OK = ToolBar1->addButton(QStringLiteral("B_OK"), QStringLiteral("&OK"), korva::ui::Glyph::Ok);
    B_OK->setToolTip(QStringLiteral("OK"));
    B_Cancela = ToolBar1->addButton(QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"),
                                    korva::ui::Glyph::Cancel);
    B_Cancela->setToolTip(QStringLiteral("Cancela"));
    onClick(B_OK, [this] { B_OK1Click(); });
    onClick(B_Cancela, [this] { B_Cancela1Click(); });

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setFrameShadow(QFrame::Sunken);
    layout->addWidget(Panel1, 1);
    // criaCriterios comes first because the controls made by criaGrade bind to DS_Criterio.
    criaCriterios();
    criaGrade();
    resize(602, 309);
}

void TF_FiltroGlobal2::criaCriterios() {
    Q_Criterio = new Query(this);
    Q_Criterio->setObjectName(QStringLiteral("Q_Criterio"));
    Upd_Criterio = new korva::db::UpdateSql(this);
    Upd_Criterio->setObjectName(QStringLiteral("Upd_Criterio"));
    korva::framework::preparaTabelaCriterios(*Q_Criterio, *Upd_Criterio, true);
    Q_Criterio->afterInsert = [this](Query&) { Q_CriterioAfterInsert(); };
    DS_Criterio = new korva::db::DataSource(Q_Criterio, this);
    DS_Criterio->setObjectName(QStringLiteral("DS_Criterio"));
    // A query of its own for the trial run, so that refused criteria leave the list's query
    // untouched.
    QryTeste = new Query(QStringLiteral("Data_Base"), this);
    QryTeste->setObjectName(QStringLiteral("QryTeste"));
}

// The label positions 52, 236 and 350 repeat the x of the column, operator and first value
// controls below, and Panel2 and the grid both start at x 2; moving one means moving the other.
void TF_FiltroGlobal2::criaGrade() {
    Panel2 = new QWidget(Panel1);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setGeometry(2, 2, 598, 35);
    auto rotulo = [this](const char* nome, const QString& texto, int x, int y) {
        auto* label = new QLabel(texto, Panel2);
        label->setObjectName(QString::fromLatin1(nome));
        label->move(x, y);
        return label;
    };
    Label5 = rotulo("Label5", QStringLiteral("Critério de Seleção"), 4, 2);
    Label1 = rotulo("Label1", QStringLiteral("Campo"), 52, 20);
    Label2 = rotulo("Label2", QStringLiteral("Operador"), 236, 20);
    Label3 = rotulo("Label3", QStringLiteral("Valor"), 350, 20);
    DBNavigator1 = new korva::ui::DBNavigator(Panel2);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    DBNavigator1->setDataSource(DS_Criterio);
    DBNavigator1->setConfirmDelete(false);
    DBNavigator1->move(548, 4);

    DBCtrlGrid1 = new korva::framework::DBCtrlGrid(Panel1, 8, QSize(583, 29));
    DBCtrlGrid1->setObjectName(QStringLiteral("DBCtrlGrid1"));
    DBCtrlGrid1->move(2, 37);
    auto combo = [this](const char* nome, const QStringList& itens) {
        auto* c = new korva::ui::DBComboBox(DBCtrlGrid1);
        c->setObjectName(QString::fromLatin1(nome));
        c->setItems(itens);
        return c;
    };
    DBComboBox3 = combo("DBComboBox3", {QStringLiteral("E"), QStringLiteral("OU")});
    DBComboBox1 = combo("DBComboBox1", {});
    DBComboBox2 = combo("DBComboBox2", korva::framework::operadoresFiltro());
    DBEdit1 = new korva::ui::DBEdit(DBCtrlGrid1);
    DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
    DBEdit2 = new korva::ui::DBEdit(DBCtrlGrid1);
    DBEdit2->setObjectName(QStringLiteral("DBEdit2"));
    DBEdit2->setCursor(Qt::ForbiddenCursor);
    const std::tuple<QWidget*, QRect, const char*> controles[] = {
        {DBComboBox3, QRect(4, 4, 44, 21), "CONECTOR"},
        {DBComboBox1, QRect(52, 4, 180, 21), "CAMPO"},
        {DBComboBox2, QRect(236, 4, 110, 21), "OPERADOR"},
        {DBEdit1, QRect(350, 4, 114, 21), "VALOR1"},
        {DBEdit2, QRect(468, 4, 110, 21), "VALOR2"}};
    for (const auto& [controle, geometria, campo] : controles) {
        const QString nome = QString::fromLatin1(campo);
        // Whatever is not a DBComboBox is cast to DBEdit without a check, so a control of another
        // type added to the table above needs its own branch.
        if (auto* c = qobject_cast<korva::ui::DBComboBox*>(controle))
            c->bind(DS_Criterio, nome);
        else
            static_cast<korva::ui::DBEdit*>(controle)->bind(DS_Criterio, nome);
        DBCtrlGrid1->addControl(controle, geometria, nome);
    }
    DBCtrlGrid1->setDataSource(DS_Criterio);
    // Qt emits activated for a choice made by the user and not for a change made by code, so
    // showing another row does not clear its values.
    connect(DBComboBox2, &QComboBox::activated, this,
            [this] { korva::app::Application::guard([this] { DBComboBox2Change(); }); });
    DBEdit1->installEventFilter(this);
    DBEdit2->installEventFilter(this);
}

// The handlers set the read-only state before the edit itself gets the event, which is passed on
// in every case. DBEdit2 is also checked on FocusIn, so reaching it with the keyboard applies the
// rule too.
bool TF_FiltroGlobal2::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type tipo = event->type();
    if (watched == DBEdit1 && tipo == QEvent::MouseButtonPress)
        korva::app::Application::guard([this] { DBEdit1Click(); });
    else if (watched == DBEdit2 && (tipo == QEvent::MouseButtonPress || tipo == QEvent::MouseButtonDblClick ||
                                    tipo == QEvent::FocusIn))
        korva::app::Application::guard([this] { DBEdit2Click(); });
    return Form::eventFilter(watched, event);
}

// Reads the operator of the current record, not the combo's text; a closed table or a missing
// column gives an empty text, which matches neither NULO nor ENTRE.
QString TF_FiltroGlobal2::operador() const {
    const korva::db::Field* field =
        Q_Criterio->active() ? Q_Criterio->findField(QStringLiteral("OPERADOR")) : nullptr;
    return field ? field->asString().trimmed() : QString();
}

// Accepting only ends exec() in Filtro. The criteria are checked after that, so a refused
// criterion shows its message once the dialog has closed, and OK stays false.
void TF_FiltroGlobal2::B_OK1Click() {
    // The value being typed is written before the dialog closes.
    if (auto* edit = qobject_cast<korva::ui::DBEdit*>(focusWidget()))
        edit->updateRecord();
    korva::ui::clearActiveControl(this);
    done(Accepted);
}

void TF_FiltroGlobal2::B_Cancela1Click() {
    done(Rejected);
}

// CAMPO is filled only when still empty, with the first column of the list, which Filtro stores
// before it shows the dialog. Rows added by copiaCriterios get their copied values after the
// append, which replace whatever was set here.
void TF_FiltroGlobal2::Q_CriterioAfterInsert() {
    Q_Criterio->fieldByName(QStringLiteral("CONECTOR")).setAsString(QStringLiteral("E"));
    Q_Criterio->fieldByName(QStringLiteral("OPERADOR")).setAsString(QStringLiteral("IGUAL"));
    korva::db::Field& campo = Q_Criterio->fieldByName(QStringLiteral("CAMPO"));
    if (campo.asString().trimmed().isEmpty())
        campo.setAsString(CampoDefault);
}

// ENTRE needs both values and keeps them, NULO clears both, and the other operators clear the
// second. Without this a value left from the former operator would stay in the record.
void TF_FiltroGlobal2::DBComboBox2Change() {
    const QString op = operador();
    if (op == kEntre)
        return;
    // Fields can be changed only while the record is being edited or inserted.
    if (Q_Criterio->state() == DataSetState::Browse)
        Q_Criterio->edit();
    if (op == kNulo)
        Q_Criterio->fieldByName(QStringLiteral("VALOR1")).clear();
    Q_Criterio->fieldByName(QStringLiteral("VALOR2")).clear();
}

// The read-only state belongs to the control but the operator to the record, so it is worked out
// again at each click instead of once.
void TF_FiltroGlobal2::DBEdit1Click() {
    permiteEdicao(DBEdit1, operador() != kNulo);
}

void TF_FiltroGlobal2::DBEdit2Click() {
    permiteEdicao(DBEdit2, operador() == kEntre);
}

// The parameter values are saved first because aplica gives MTable a new statement, after which
// atribuiParametros has to put them back. The column list comes from MTable's fields, so these
// must exist before the call.
void TF_FiltroGlobal2::Filtro(Query* MTable) {
    QStringList campos;
    for (const korva::db::Field* field : MTable->fields())
        campos.append(field->fieldName());
    DBComboBox1->setItems(campos);
    CampoDefault = campos.value(0);
    ParametersValues.clear();
    for (int i = 0; i < MTable->paramCount(); ++i)
        ParametersValues.emplace_back(MTable->param(i).name(), MTable->param(i).value());
    // Also clears the saved values when the dialog is cancelled or an exception leaves the method.
    const auto limpa = qScopeGuard([this] { ParametersValues.clear(); });

    Q_Criterio->open();
    // copiaCriterios leaves the table on its last row, so the dialog is moved back to the first.
    Q_Criterio->first();
    OK = false;
    if (exec() != Accepted)
        return;
    aplica(MTable);
}

// Row order is kept, because it becomes the order of the conditions. A closed table gives an empty
// list, which aplica turns into a statement without added conditions.
std::vector<korva::framework::Criterio> TF_FiltroGlobal2::criterios() {
    std::vector<korva::framework::Criterio> lista;
    if (!Q_Criterio->active())
        return lista;
    // A record still being typed is not yet part of the table; posting it makes the loop below
    // include it.
    if (Q_Criterio->state() == DataSetState::Edit || Q_Criterio->state() == DataSetState::Insert)
        Q_Criterio->post();
    auto texto = [this](const char* campo) {
        return Q_Criterio->fieldByName(QString::fromLatin1(campo)).asString();
    };
    for (Q_Criterio->first(); !Q_Criterio->eof(); Q_Criterio->next())
        lista.push_back(
            {texto("CONECTOR"), texto("CAMPO"), texto("OPERADOR"), texto("VALOR1"), texto("VALOR2")});
    Q_Criterio->first();
    return lista;
}

// Checks come before changes: a bad date or a refused trial returns while MTable still has its old
// statement and rows. The trial and the final statement both append their WHERE lines to
// partes.base, and partes.ordem has to come after them.
void TF_FiltroGlobal2::aplica(Query* MTable) {
    const std::vector<korva::framework::Criterio> lista = criterios();
    const korva::framework::PartesSql partes = korva::framework::separaSql(MTable->sql());
    korva::framework::Condicoes condicoes;
    try {
        condicoes = korva::framework::montaCondicoes(
            lista, [MTable](const QString& campo) { return tipoDe(*MTable, campo); });
    } catch (const korva::framework::DataInvalida&) {
        korva::ui::error(this, QStringLiteral("Data Inválida!\n\rFormato válido : DD/MM/AAAA"));
        return;
    }
    if (!criterioAceito(partes.base, condicoes)) {
        korva::ui::error(this, QStringLiteral("Erro no Critério de Seleção!"));
        return;
    }
    MTable->setSql(partes.base + condicoes.linhas + partes.ordem);
    // Values can be set only after setSql, since the placeholders belong to the new statement, and
    // must be there before open.
    atribuiParametros(*MTable, condicoes);
    MTable->open();
    // Reached only when open() did not throw; B_FiltroClick then takes over the criteria.
    OK = true;
}

// Lets the database judge the criteria by opening them with a condition that is never true, so no
// rows are fetched. Without criteria the base statement alone is tried. mid(2) drops the marker
// and the plain WHERE that montaCondicoes put in front, as the trial writes its own with a
// parenthesis.
bool TF_FiltroGlobal2::criterioAceito(const QStringList& base, const korva::framework::Condicoes& condicoes) {
    QStringList teste = base;
    if (condicoes.linhas.isEmpty()) {
        teste.append(QStringLiteral("WHERE 1 = 0"));
    } else {
        // Parenthesised, so that an OR among the criteria still fetches nothing.
        teste << korva::framework::MarcadorWhere << QStringLiteral("WHERE (") << condicoes.linhas.mid(2)
              << QStringLiteral(")") << QStringLiteral("AND 1 = 0");
    }
    QryTeste->setSql(teste);
    bool aceito = false;
    try {
        atribuiParametros(*QryTeste, condicoes);
        QryTeste->open();
        aceito = true;
    } catch (...) {
        // Any refusal of the database means the criteria cannot be applied.
    }
    // Runs after success and failure alike, so the trial query does not stay open.
    QryTeste->close();
    return aceito;
}

// The order matters when a list is filtered twice: the saved values may include FILTRO_GLOBAL_1
// from the former filter, which is set first and then replaced by the new value. A saved name that
// the new statement lacks, such as an old FILTRO_GLOBAL_2, is skipped by findParam.
void TF_FiltroGlobal2::atribuiParametros(Query& q, const korva::framework::Condicoes& condicoes) const {
    for (const auto& [nome, valor] : ParametersValues)
        if (korva::db::Param* p = q.findParam(nome))
            p->setValue(valor);
    // No null test here: each of these names was written into the statement as a placeholder by
    // Montagem::valor.
    for (const auto& [nome, valor] : condicoes.valores)
        q.paramByName(nome).setValue(valor);
}
