#pragma once
// The pane beside the log grid: what the current entry (or item) sent and received, indented and
// coloured when it is JSON, and its message and additional information in full, each with a copy
// button. What is drawn is capped so that a huge payload cannot freeze the window; copying always
// takes the whole text.
#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <QWidget>

#include <array>

class QLabel;
class QPlainTextEdit;
class QToolButton;

namespace korva::db {
class Query;
}

namespace korva::console {

/// `texto` re-indented by two blanks per level when it is a JSON object or array (read leniently: any
/// text is laid out, none refused), else as it is; at most `limite` characters are produced. `cortado`
/// tells whether the result stops short.
QString indentaJson(const QString& texto, qsizetype limite, bool* cortado = nullptr);

/// Colours JSON text: member names, strings, numbers, true/false/null.
class JsonHighlighter : public QSyntaxHighlighter {
    Q_OBJECT
public:
    explicit JsonHighlighter(QTextDocument* document);

    enum Papel { Nome, Texto, Numero, Literal, Papeis };
    const QTextCharFormat& formato(Papel papel) const { return m_formatos[std::size_t(papel)]; }

protected:
    void highlightBlock(const QString& text) override;

private:
    std::array<QTextCharFormat, Papeis> m_formatos;
};

/// One section of the pane: a caption, a copy button, the text and a note when it was cut.
class LogPayloadSection : public QWidget {
    Q_OBJECT
public:
    LogPayloadSection(const QString& nome, bool json, QWidget* parent);

    void setTexto(const QString& texto);
    /// The whole text, as copied.
    const QString& texto() const { return m_texto; }
    QPlainTextEdit* editor() const { return m_editor; }
    QLabel* titulo() const { return m_titulo; }
    QToolButton* copiar() const { return m_copiar; }
    QLabel* aviso() const { return m_aviso; }
    /// Copies the whole text to the clipboard.
    void copia() const;
    void retranslate(const QString& titulo);

private:
    void mostraAviso();

    QLabel* m_titulo;
    QToolButton* m_copiar;
    QPlainTextEdit* m_editor;
    QLabel* m_aviso;
    QString m_texto;
    bool m_json;
    bool m_cortado = false;
};

class LogPayloadPane : public QWidget {
    Q_OBJECT
public:
    /// Characters drawn per section at most.
    static constexpr qsizetype LimiteTexto = 100'000;

    enum Secao { Envio, Retorno, Mensagem, Informacoes, Secoes };

    explicit LogPayloadPane(QWidget* parent = nullptr);

    /// Shows row `linha` of `conjunto` (an entry or an item, by the fields it has); -1 or none empties.
    void mostra(const db::Query* conjunto, int linha);
    LogPayloadSection* secao(Secao secao) const { return m_secoes[std::size_t(secao)]; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslateUi();

    std::array<LogPayloadSection*, Secoes> m_secoes{};
    bool m_item = false;
};

} // namespace korva::console
