#include "errors/U_Erro.h"

#include "errors/U_ProcessarContabilizacaoInconsistencia.h"
#include "platform/db/Query.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ShortcutMenu.h"
#include "platform/ui/Style.h"
#include "platform/ui/ToolBar.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScreen>

TF_Erro* F_Erro = nullptr;

namespace {

const QColor kAzul(16, 56, 128);
const QColor kAzulEscuro(10, 36, 106);

// Pictures are drawn at the screen's pixel density, so they stay sharp at a scale factor of 2.
QPixmap nitida(const QSize& tamanho) {
    const qreal densidade = qGuiApp->devicePixelRatio();
    QPixmap pixmap(tamanho * densidade);
    pixmap.setDevicePixelRatio(densidade);
    return pixmap;
}

// Background: a blue band with the word mark at the left, the rest white inside a thin blue frame.
QPixmap fundo(const QSize& tamanho) {
    QPixmap pixmap = nitida(tamanho);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect faixa(0, 0, 150, tamanho.height());
    p.fillRect(faixa, kAzul);
    p.setPen(QPen(kAzul, 2));
    p.drawRect(QRectF(1, 1, tamanho.width() - 2, tamanho.height() - 2));
    p.setPen(Qt::white);
    p.setFont(korva::ui::namedFont(QStringLiteral("Arial"), 24, true));
    p.drawText(faixa.adjusted(0, 0, 0, -24), Qt::AlignCenter, QStringLiteral("Korva"));
    p.setFont(korva::ui::namedFont(QStringLiteral("Arial"), 7));
    p.drawText(faixa.adjusted(0, 40, 0, 0), Qt::AlignCenter, QStringLiteral("Sistemas Corporativos"));
    return pixmap;
}

// The icon: a dark blue disc with a white exclamation mark.
QPixmap icone() {
    QPixmap pixmap = nitida(QSize(48, 49));
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kAzulEscuro);
    p.drawEllipse(QRectF(1, 1.5, 46, 46));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(20.5, 9, 7, 21), 3, 3);
    p.drawEllipse(QRectF(20.5, 33, 7, 7));
    return pixmap;
}

void executaBloco(const QString& bloco) {
    korva::db::Query q(QStringLiteral("Data_Base"));
    q.setSql(QStringList{bloco});
    q.execSql();
}

QString mensagemParaUsuario(const QString& mensagemTecnica) {
    korva::db::Query q(QStringLiteral("Data_Base"));
    q.setSql(QStringLiteral("select korva.pkg_erro.mensagem_erro(:1) mensagem from dual"));
    q.paramByName(QStringLiteral("1")).setAsString(mensagemTecnica);
    q.open();
    return q.fieldByName(QStringLiteral("mensagem")).asString();
}

} // namespace

TF_Erro::TF_Erro(QWidget* parent) : Form(parent) {
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setObjectName(QStringLiteral("F_Erro"));
    setFixedSize(479, 208);
    setFont(korva::ui::platformFont(8));
    QPalette branco = palette();
    branco.setColor(QPalette::Window, Qt::white);
    setPalette(branco);
    setAutoFillBackground(true);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 479, 209);
    Image1->setPixmap(fundo(QSize(479, 209)));

    SpeedButton1 = new korva::ui::ToolButton(this, {{100, 25}, Qt::ToolButtonTextOnly, 16});
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setGeometry(270, 169, 100, 25);
    SpeedButton1->setCursor(Qt::PointingHandCursor);
    onClick(SpeedButton1, [this] { SpeedButton1Click(); });

    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(164, 14, 53, 57);
    Image2->setPixmap(icone());

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(159, 71, 305, 90);
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    QPalette navy = Memo1->palette();
    navy.setColor(QPalette::Text, korva::ui::navy());
    Memo1->setPalette(navy);
    Memo1->setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(Memo1);

    auto* menu = new korva::ui::ShortcutMenu(Memo1, QStringLiteral("PopupMenu1"));
    PopupMenu1 = menu;
    Copiarinformaestcnicas1 = menu->addItem(QStringLiteral("Copiarinformaestcnicas1"), {}, {},
                                            [this] { Copiarinformaestcnicas1Click(); });
    Fechar1 = menu->addItem(QStringLiteral("Fechar1"), {}, QKeySequence(Qt::Key_Return),
                            [this] { SpeedButton1Click(); });
    retranslateUi();
}

void TF_Erro::retranslateUi() {
    setWindowTitle(tr("Mensagem"));
    SpeedButton1->setText(tr("&OK"));
    Copiarinformaestcnicas1->setText(tr("Copiar informações técnicas"));
    Fechar1->setText(tr("Fechar"));
}

void TF_Erro::showEvent(QShowEvent* event) {
    if (QScreen* tela = screen())
        move(tela->availableGeometry().center() - rect().center());
    Form::showEvent(event);
    Memo1->setFocus();
}

korva::app::Application::ExceptionHandler TF_Erro::exceptionHandler() {
    return [this](const std::exception& error) { Translate(nullptr, error); };
}

void TF_Erro::Translate(QObject* /*sender*/, const std::exception& error) {
    const QString mensagem = QString::fromUtf8(error.what());
    if (mensagem.contains(QStringLiteral("CTB_ONLINE")))
        traduzErroContabil();
    else
        traduzErro(mensagem);
}

void TF_Erro::traduzErro(const QString& mensagem) {
    const QString exibida = mensagemParaUsuario(mensagem);
    // This window is modal and already showing an earlier error: showing it again would re-enter
    // its modal loop, so the new text goes to a plain box and both raw messages stay copyable.
    if (isVisible()) {
        sMensagemTecnica += '\n' + mensagem;
        korva::ui::error(this, exibida);
        return;
    }
    sMensagemTecnica = mensagem;
    Memo1->setPlainText(exibida);
    exec();
}

void TF_Erro::traduzErroContabil() {
    executaBloco(QStringLiteral("BEGIN") +
                 QStringLiteral("  KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;") +
                 QStringLiteral("END;"));
    TF_ProcessarContabilizacaoInconsistencia* janela = nullptr;
    // The recorded inconsistencies are cleared whatever happens while they are listed.
    const auto limpa = [&janela] {
        if (janela)
            janela->deleteLater();
        executaBloco(QStringLiteral("BEGIN") +
                     QStringLiteral("  KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;") +
                     QStringLiteral("  DELETE KORVA_FIS.INCONSISTENCIA_CONTABILIZACAO;") +
                     QStringLiteral("END;"));
    };
    try {
        janela = korva::framework::Form::create<TF_ProcessarContabilizacaoInconsistencia>(
            korva::app::Application::instance().owner());
        janela->Q_Inconsistencia->close();
        janela->Q_Inconsistencia->open();
        if (!janela->Q_Inconsistencia->isEmpty())
            janela->exec();
    } catch (...) {
        // The first error leaves the handler; a failing clean-up must not take its place.
        try {
            limpa();
        } catch (...) {
        }
        throw;
    }
    limpa();
}

void TF_Erro::SpeedButton1Click() {
    done(QDialog::Accepted);
}

void TF_Erro::Copiarinformaestcnicas1Click() {
    const QStringList linhas = {QStringLiteral("****** Mensagem Exibida ******"), Memo1->toPlainText(),
                                QString(), QStringLiteral("****** Mensagem Técnica ******"),
                                sMensagemTecnica};
    korva::ui::copyToClipboard(linhas.join('\n') + '\n');
}
