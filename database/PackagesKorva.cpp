// KORVA schema packages: session company and rights, error texts, digit filter, NLS settings.

#include "database/Packages.h"
#include "database/ServerSql.h"

#include <QRegularExpression>

namespace korva::engine::packages {
namespace {

using server::raise;
using server::scalar;

const QString EmpresaKey = QStringLiteral("KORVA.PKG_KORVA.EMPRESA");

// A user without a row in USUARIO_DIREITO has every right (0 = allowed).
QVariant direito(Session& session, const QString& column) {
    const QVariant value = scalar(
        session,
        QStringLiteral("SELECT COALESCE(%1, 0) FROM KORVA.USUARIO_DIREITO WHERE USERNAME = ?").arg(column),
        {session.user()});
    return value.isNull() ? 0.0 : value.toDouble();
}

// Texts Qt and the ODBC/OCI layers add around the database's own message, and Oracle's call stack lines.
const QStringList noisePhrases = {
    "Unable to execute statement",    "Unable to fetch row",         "Unable to prepare statement",
    "Unable to bind value",           "Unable to begin transaction", "Unable to commit transaction",
    "Unable to rollback transaction",
};

QString withoutNoise(const QString& raw) {
    static const QRegularExpression vendorPrefix(QStringLiteral(R"(^(\[[^\]]*\])+\s*)"));
    static const QRegularExpression stackLine(QStringLiteral(R"(^ORA-06512:)"));
    QStringList kept;
    for (QString line : raw.split(QRegularExpression(QStringLiteral("[\r\n]+")))) {
        for (const QString& phrase : noisePhrases)
            line.remove(phrase, Qt::CaseInsensitive);
        line = line.remove(vendorPrefix).trimmed();
        if (!line.isEmpty() && !stackLine.match(line).hasMatch())
            kept << line;
    }
    return kept.join(u'\n');
}

// A procedure's own refusal (ORA-20000 to ORA-20999) is already meant for the user: its text alone.
QString refusalText(const QString& message, const QRegularExpressionMatch& code) {
    const qsizetype start = code.capturedEnd();
    qsizetype end = message.indexOf(QRegularExpression(QStringLiteral(R"(\n|ORA-\d{5})")), start);
    if (end < 0)
        end = message.size();
    QString text = message.mid(start, end - start).trimmed();
    if (text.startsWith(u':'))
        text = text.mid(1).trimmed();
    return text;
}

void registerEmpresa() {
    registerProcedure({"KORVA.PKG_KORVA.SET_EMPRESA", 1, 1, [](Session& session, const QVariantList& args) {
                           session.setValue(EmpresaKey,
                                            args[0].isNull() ? QVariant() : QVariant(args[0].toDouble()));
                       }});
    registerFunction({"KORVA.PKG_KORVA.GET_EMPRESA", 0, 0,
                      [](Session& session, const QVariantList&) { return empresaAtual(session); }});
}

void registerDireitos() {
    for (const QString column : {"NO_INSERT", "NO_UPDATE", "NO_DELETE"})
        registerFunction(
            {"KORVA.PKG_KORVA.GET_" + column, 0, 0,
             [column](Session& session, const QVariantList&) { return direito(session, column); }});
}

void registerUtilitarios() {
    // The embedded engine's formats are fixed (dd/mm/yyyy, decimal point, weeks from Sunday), so the
    // session has nothing to set; the procedure exists so the after-connect step runs unchanged.
    registerProcedure({"KORVA.SET_NLS_PARAMETERS", 0, 0, [](Session&, const QVariantList&) {}});
    registerFunction({"KORVA.PKG_ERRO.MENSAGEM_ERRO", 1, 1, [](Session& session, const QVariantList& args) {
                          return args[0].isNull() ? QVariant()
                                                  : QVariant(mensagemErro(session, args[0].toString()));
                      }});
    registerFunction({"KORVA.SO_NUMERO", 1, 1, [](Session&, const QVariantList& args) {
                          if (args[0].isNull())
                              return QVariant();
                          QString digits;
                          for (const QChar c : args[0].toString())
                              if (c >= u'0' && c <= u'9')
                                  digits += c;
                          // Oracle has no empty text: no digit at all is null.
                          return digits.isEmpty() ? QVariant() : QVariant(digits);
                      }});
    registerProcedure({"RAISE_APPLICATION_ERROR", 2, 3, [](Session&, const QVariantList& args) {
                           const qint64 number = server::wholeNumber(args[0]);
                           if (number > -20000 || number < -20999)
                               raise(21000,
                                     QStringLiteral("error number argument to raise_application_error of "
                                                    "%1 is out of range")
                                         .arg(number));
                           raise(int(-number), args[1].toString());
                       }});
}

} // namespace

QVariant empresaAtual(Session& session) {
    const QVariant selected = session.value(EmpresaKey);
    if (selected.isValid())
        return selected;
    // Until the session selects a company, the user's own company applies.
    const QVariant own =
        scalar(session, "SELECT CODIGO_EMPRESA FROM KORVA.USUARIO WHERE USERNAME = ?", {session.user()});
    return own.isNull() ? QVariant() : QVariant(own.toDouble());
}

QString mensagemErro(Session& session, const QString& raw) {
    static const QRegularExpression oraCode(QStringLiteral(R"(ORA-(\d{5}))"));
    const QString message = withoutNoise(raw);
    const QRegularExpressionMatch code = oraCode.match(message);
    if (!code.hasMatch())
        return message;
    const QVariant known =
        scalar(session, "SELECT MENSAGEM FROM KORVA.ERRO_MENSAGEM WHERE CODIGO = ?", {code.captured(0)});
    if (!known.isNull())
        return known.toString();
    const int number = code.captured(1).toInt();
    if (number >= 20000 && number <= 20999)
        return refusalText(message, code);
    return message.mid(code.capturedStart());
}

void registerKorva() {
    registerEmpresa();
    registerDireitos();
    registerUtilitarios();
}

} // namespace korva::engine::packages
