#include "U_Funcoes.h"

#include "platform/db/Field.h"
#include "platform/db/FormatSettings.h"
#include "platform/db/Query.h"

using korva::db::Query;

namespace {

const QString DatabaseName = QStringLiteral("Data_Base");

// Only a to z: accented letters keep their case, as the database's own upper-casing would not.
QString upperAscii(QString text) {
    for (QChar& c : text)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - ('a' - 'A'));
    return text;
}

QString variantText(const QVariant& value) {
    if (value.metaType().id() == QMetaType::Double)
        return korva::db::FormatSettings::formatFloat(value.toDouble());
    return value.toString();
}

void switchBlocks(QString& text, const QString& nome, bool ativar) {
    const QString onOpen = "/*" + nome + "(I)*/";
    const QString onClose = "/*" + nome + "(F)*/";
    const QString offOpen = "/*" + nome + "(R)";
    const QString offClose = nome + "(R)*/";
    const QString& findOpen = ativar ? offOpen : onOpen;
    const QString& findClose = ativar ? offClose : onClose;
    const QString& newOpen = ativar ? onOpen : offOpen;
    const QString& newClose = ativar ? onClose : offClose;

    const QString original = text;
    for (;;) {
        const qsizetype open = text.indexOf(findOpen);
        const qsizetype close = text.indexOf(findClose);
        if (open < 0 || close < 0)
            return;
        if (close < open) { // malformed: this name is left as it was
            text = original;
            return;
        }
        const qsizetype end = close + findClose.size();
        QString block = text.mid(open, end - open);
        block = SubstituiTodos(block, findOpen, newOpen);
        block = SubstituiTodos(block, findClose, newClose);
        block = ativar ? SubstituiTodos(block, "::", ":") : SubstituiTodos(block, ":", "::");
        text = text.left(open) + block + text.mid(end);
    }
}

} // namespace

QString NomeEmpresa(double codigo) {
    if (codigo <= 0)
        return QStringLiteral("<Todas>");
    Query q(DatabaseName);
    q.setSql(QStringLiteral("select RAZAO_SOCIAL NOME from KORVA_FIS.EMPRESA WHERE Codigo_Empresa=:empresa"));
    q.paramByName(QStringLiteral("empresa")).setAsFloat(codigo);
    q.open();
    return upperAscii(q.fieldByName(QStringLiteral("NOME")).asString());
}

QImage LogotipoEmpresa() {
    try {
        Query q(DatabaseName);
        q.setSql(QStringList{QStringLiteral("SELECT LOGOTIPO FROM KORVA_FIS.EMPRESA"),
                             QStringLiteral(" WHERE CODIGO_EMPRESA = KORVA.PKG_KORVA.GET_EMPRESA")});
        q.open();
        const korva::db::Field& logo = q.fieldByName(QStringLiteral("LOGOTIPO"));
        if (q.isEmpty() || logo.isNull())
            return {};
        QImage image;
        image.loadFromData(logo.asBytes());
        return image;
    } catch (...) { // a missing or unreadable logo only means no logo
        return {};
    }
}

QVariant BuscaValor(const QString& tabela, const QString& campo, const QString& chave,
                    const QString& condicao, const QVariant& valor) {
    Query q(DatabaseName);
    QStringList sql{"SELECT " + campo + " FROM " + tabela + " WHERE " + chave + " = :1"};
    if (!condicao.isEmpty())
        sql.append("AND (" + condicao + ")");
    q.setSql(sql);
    q.paramByName(QStringLiteral("1")).setAsString(variantText(valor));
    q.open();
    return q.isEmpty() ? QVariant() : q.field(0).value();
}

QVariant EmpresaAtual() {
    Query q(DatabaseName);
    q.setSql(QStringLiteral("select KORVA.PKG_KORVA.Get_Empresa EMPRESA from dual"));
    q.open();
    return QVariant(q.fieldByName(QStringLiteral("EMPRESA")).asInteger());
}

QDateTime DataHoraServidor() {
    Query q(DatabaseName);
    q.setSql(QStringLiteral("select SYSDATE Data from DUAL"));
    q.open();
    return q.fieldByName(QStringLiteral("Data")).asDateTime();
}

bool RegistroAlterado(const Query* consulta) {
    if (!consulta || !consulta->active() || consulta->isEmpty())
        return false;
    const korva::db::DataSetState state = consulta->state();
    for (const korva::db::Field* field : consulta->fields()) {
        if (field->isBlob()) {
            if (field->modified())
                return true;
        } else if (state == korva::db::DataSetState::Edit) {
            if (field->value().toString() != field->oldValue().toString())
                return true;
        } else if (state == korva::db::DataSetState::Insert && !field->isNull()) {
            return true;
        }
    }
    return false;
}

QString SubstituiTodos(const QString& origem, const QString& procura, const QString& substituto) {
    if (procura.isEmpty())
        return origem;
    QString result;
    qsizetype from = 0;
    for (qsizetype at = origem.indexOf(procura); at >= 0; at = origem.indexOf(procura, from)) {
        result += QStringView(origem).mid(from, at - from);
        result += substituto;
        from = at + procura.size();
    }
    result += QStringView(origem).mid(from);
    return result;
}

void AlternaBlocoSQL(Query& consulta, const QStringList& nomes, bool ativar) {
    QString text = consulta.sqlText();
    for (const QString& nome : nomes)
        switchBlocks(text, nome, ativar);
    consulta.setSql(text);
}

bool UtilizaIntegracaoApi(const Query& consulta) {
    return consulta.fieldByName(QStringLiteral("utiliza_integ_api_tessivar")).asInteger() == 1;
}

int ModoOperacaoIntegracao(const Query& consulta) {
    return consulta.fieldByName(QStringLiteral("modo_operacao_integracao")).asInteger();
}

QVariant IIF(const QVariant& condicao, const QVariant& verdadeiro, const QVariant& falso) {
    return condicao.toBool() ? verdadeiro : falso;
}

QString LeParametrosSessao() {
    Query q(DatabaseName);
    q.setSql(QStringLiteral("select * from korva.korva_session where name like '*BDE*%' order by n_value"));
    q.open();
    QStringList lines;
    for (q.first(); !q.eof(); q.next()) {
        QString name = q.fieldByName(QStringLiteral("name")).asString();
        lines.append(name.remove(QStringLiteral("*BDE*")) + u'=' +
                     q.fieldByName(QStringLiteral("c_value")).asString());
    }
    q.setSql(QStringLiteral("delete korva.korva_session where name like '*BDE*%'"));
    q.execSql();
    return lines.join(u'\n');
}
