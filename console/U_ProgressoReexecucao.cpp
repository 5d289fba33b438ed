#include "console/U_ProgressoReexecucao.h"

#include "console/U_ReexecucaoLog.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

TF_ProgressoReexecucao::TF_ProgressoReexecucao(QWidget* parent, int total)
    : QDialog(parent), m_total(total), m_tempo(new QTimer(this)) {
    setObjectName(QStringLiteral("F_ProgressoReexecucao"));
    setWindowTitle(tr("Execução das integrações"));
    setWindowModality(Qt::ApplicationModal);
    setMinimumWidth(420);
    auto* layout = new QVBoxLayout(this);
    auto rotulo = [this, layout](const char* nome) {
        auto* label = new QLabel(this);
        label->setObjectName(QLatin1String(nome));
        label->setTextFormat(Qt::PlainText);
        layout->addWidget(label);
        return label;
    };
    lblRegistro = rotulo("lblRegistro");
    lblIdentificacao = rotulo("lblIdentificacao");
    pbProgresso = new QProgressBar(this);
    pbProgresso->setObjectName(QStringLiteral("pbProgresso"));
    pbProgresso->setRange(0, std::max(total, 1));
    layout->addWidget(pbProgresso);
    lblTempo = rotulo("lblTempo");
    B_Cancelar = new QPushButton(tr("Cancelar"), this);
    B_Cancelar->setObjectName(QStringLiteral("B_Cancelar"));
    layout->addWidget(B_Cancelar, 0, Qt::AlignRight);
    connect(B_Cancelar, &QPushButton::clicked, this, [this] { cancela(); });
    connect(m_tempo, &QTimer::timeout, this, [this] { mostraTempo(); });
    m_relogio.start();
    m_tempo->start(500);
    mostraTempo();
    show();
}

void TF_ProgressoReexecucao::mostra(int numero, const korva::integracao::EntradaReexecucao& entrada) {
    lblRegistro->setText(tr("Registro %1 de %2").arg(numero).arg(m_total));
    lblIdentificacao->setText(
        tr("%1 %2 - chave %3").arg(entrada.id).arg(entrada.identificador, entrada.chave));
    pbProgresso->setValue(numero - 1);
    mostraTempo();
    emit avancou(numero, m_total);
    QCoreApplication::processEvents();
}

void TF_ProgressoReexecucao::mostraTempo() {
    const QTime tempo = QTime(0, 0).addMSecs(int(m_relogio.elapsed()));
    lblTempo->setText(tr("Tempo decorrido: %1").arg(tempo.toString(QStringLiteral("HH:mm:ss"))));
}

void TF_ProgressoReexecucao::cancela() {
    if (m_cancelado)
        return;
    m_cancelado = true;
    emit cancelamentoPedido();
    B_Cancelar->setEnabled(false);
    B_Cancelar->setText(tr("Cancelando..."));
}

void TF_ProgressoReexecucao::closeEvent(QCloseEvent* event) {
    // The run closes the window itself when it ends; closing it before asks for a cancel.
    cancela();
    event->ignore();
}

void TF_ProgressoReexecucao::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape)
        cancela();
    else
        QDialog::keyPressEvent(event);
}
