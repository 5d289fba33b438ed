#pragma once
// The four standard message boxes. Box titles belong to the calling window's translation context:
// each window stores its own titles (in the source language, Portuguese) and translations/korva_*.ts
// translate them in that context, or else in this unit's context. The buttons are Qt's standard ones,
// in the session's language through Qt's own translations (see LanguageDispatcher).
//
//   if (ui::confirm(this, tr("Deseja excluir registro?")) != ui::Answer::Yes) return;
//   ui::information(this, tr("Execução das integrações concluida."));
//   ui::warnAndAbort(this, tr("O nome do recurso deve ser informado!"));   // throws SilentAbort
//
// The context is found from the parent: the class name of its window, then of that class's bases,
// the first one for which captions were registered (a derived window uses its base's captions).
// Windows without registered titles get this unit's Portuguese titles.
#include <QString>

class QWidget;

namespace korva::ui {

enum class MessageKind { Warning, Information, Confirmation, Error };
enum class Answer { Ok, Yes, No, Cancel };
enum class Buttons { Ok, YesNo, YesNoCancel };

/// Titles of the standard boxes as a window stores them, in the source language.
struct MessageCaptions {
    QString confirm = QStringLiteral("Confirmação");
    QString warning = QStringLiteral("Advertência");
    QString error = QStringLiteral("Erro");
    QString information = QStringLiteral("Informação");
};

/// Registers the captions a translation context stores; replaces an earlier registration.
void registerMessageCaptions(const char* context, const MessageCaptions& captions);
/// The context whose captions a box shown over `parent` uses ("" for the platform's standard ones).
QByteArray messageContext(const QWidget* parent);
/// Captions of a context translated to the current language.
MessageCaptions translatedCaptions(const QByteArray& context);

/// Shows a modal box and returns the button pressed (Esc answers Cancel, or No without Cancel).
Answer showMessage(QWidget* parent, MessageKind kind, const QString& text, Buttons buttons = Buttons::Ok);
/// As showMessage with an explicit translation context.
Answer showMessage(const QByteArray& context, QWidget* parent, MessageKind kind, const QString& text,
                   Buttons buttons = Buttons::Ok);

inline void warning(QWidget* parent, const QString& text) {
    showMessage(parent, MessageKind::Warning, text);
}
inline void information(QWidget* parent, const QString& text) {
    showMessage(parent, MessageKind::Information, text);
}
inline void error(QWidget* parent, const QString& text) {
    showMessage(parent, MessageKind::Error, text);
}
inline Answer confirm(QWidget* parent, const QString& text, Buttons buttons = Buttons::YesNo) {
    return showMessage(parent, MessageKind::Confirmation, text, buttons);
}

/// A refusal: shows the warning, then ends the current action with SilentAbort.
[[noreturn]] void warnAndAbort(QWidget* parent, const QString& text);

} // namespace korva::ui
