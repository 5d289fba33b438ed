#include "platform/ui/MessageBox.h"

#include "platform/app/Error.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QHash>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

namespace korva::ui {

namespace {

QHash<QByteArray, MessageCaptions>& registry() {
    // The framework's forms that store titles of their own; the detail form's once held English
    // texts under Portuguese windows and now holds the Portuguese ones too.
    static QHash<QByteArray, MessageCaptions> captions{
        {"TF_EntryGrid5", MessageCaptions{}},
        {"TF_DetailGrid5", MessageCaptions{}},
    };
    return captions;
}

QByteArray withoutNamespace(const char* className) {
    const QByteArray name(className);
    const int colon = name.lastIndexOf("::");
    return colon < 0 ? name : name.mid(colon + 2);
}

constexpr const char* kOwnContext = "korva::ui::MessageBox";

// The window's own translation, else this unit's.
QString translated(const QByteArray& context, const QString& text) {
    const QByteArray source = text.toUtf8();
    if (!context.isEmpty()) {
        const QString own = QCoreApplication::translate(context.constData(), source.constData());
        if (own != text)
            return own;
    }
    return QCoreApplication::translate(kOwnContext, source.constData());
}

QMessageBox::Icon iconOf(MessageKind kind) {
    switch (kind) {
    case MessageKind::Warning:
        return QMessageBox::Warning;
    case MessageKind::Information:
        return QMessageBox::Information;
    case MessageKind::Confirmation:
        return QMessageBox::Question;
    case MessageKind::Error:
        return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

QString titleOf(MessageKind kind, const MessageCaptions& c) {
    switch (kind) {
    case MessageKind::Warning:
        return c.warning;
    case MessageKind::Information:
        return c.information;
    case MessageKind::Confirmation:
        return c.confirm;
    case MessageKind::Error:
        return c.error;
    }
    return {};
}

} // namespace

void registerMessageCaptions(const char* context, const MessageCaptions& captions) {
    registry().insert(QByteArray(context), captions);
}

QByteArray messageContext(const QWidget* parent) {
    if (!parent)
        return {};
    for (const QMetaObject* meta = parent->window()->metaObject(); meta; meta = meta->superClass()) {
        const QByteArray name = withoutNamespace(meta->className());
        if (registry().contains(name))
            return name;
    }
    return {};
}

MessageCaptions translatedCaptions(const QByteArray& context) {
    const MessageCaptions stored = registry().value(context);
    return {translated(context, stored.confirm), translated(context, stored.warning),
            translated(context, stored.error), translated(context, stored.information)};
}

Answer showMessage(QWidget* parent, MessageKind kind, const QString& text, Buttons buttons) {
    return showMessage(messageContext(parent), parent, kind, text, buttons);
}

Answer showMessage(const QByteArray& context, QWidget* parent, MessageKind kind, const QString& text,
                   Buttons buttons) {
    const MessageCaptions captions = translatedCaptions(context);
    QMessageBox box(iconOf(kind), titleOf(kind, captions), text, QMessageBox::NoButton, parent);
    box.setObjectName(QStringLiteral("MessageBox"));
    // Qt's standard buttons: their texts come from Qt's own translation of the session's language.
    if (buttons == Buttons::Ok) {
        box.addButton(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Ok);
    } else {
        box.addButton(QMessageBox::Yes);
        box.addButton(QMessageBox::No);
        if (buttons == Buttons::YesNoCancel)
            box.addButton(QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(buttons == Buttons::YesNoCancel ? QMessageBox::Cancel : QMessageBox::No);
    }
    box.exec();
    switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    case QMessageBox::Cancel:
        return Answer::Cancel;
    default:
        return buttons == Buttons::Ok ? Answer::Ok : Answer::Cancel;
    }
}

void warnAndAbort(QWidget* parent, const QString& text) {
    warning(parent, text);
    throw SilentAbort();
}

} // namespace korva::ui
