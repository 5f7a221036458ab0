/*
 * Keeps what the editor shows apart from the script it stands for: setScript and a paste cut long
 * lines into pieces, script and a copy join them again. Both directions depend on m_cut, which
 * tells whether the marks shown are cuts to undo or the script's own text.
 */
#include "pages/script_editor.h"

#include "core/script_text.h"

#include <QMimeData>

namespace orv::console {

void ScriptEditor::setScript(const QString& script)
{
    setPlainText(cutLongLines(script, &m_cut));
}

QString ScriptEditor::script() const
{
    const QString shown = toPlainText();
    return m_cut ? joinLongLines(shown) : shown;
}

QMimeData* ScriptEditor::createMimeDataFromSelection() const
{
    QMimeData* selected = QPlainTextEdit::createMimeDataFromSelection();
    if (m_cut)
        selected->setText(joinLongLines(selected->text()));
    return selected;
}

void ScriptEditor::insertFromMimeData(const QMimeData* source)
{
    if (!source->hasText())
        return QPlainTextEdit::insertFromMimeData(source);
    const QString text = source->text();
    if (m_cut && text.contains(kContinuedMark)) {
        // Its marks are its own: the pieces shown are joined first, and the text goes in as it is.
        const int position = int(joinLongLines(toPlainText().left(textCursor().position())).size());
        setPlainText(script());
        m_cut = false;
        QTextCursor cursor = textCursor();
        cursor.setPosition(position);
        setTextCursor(cursor);
    }
    bool cut = false;
    // With m_cut false, a mark already shown is the script's own: cutting the paste could set
    // m_cut, and script would join there too.
    const QString shown = m_cut || !toPlainText().contains(kContinuedMark) ? cutLongLines(text, &cut) : text;
    m_cut = m_cut || cut;
    textCursor().insertText(shown);
    ensureCursorVisible();
}

} // namespace orv::console
