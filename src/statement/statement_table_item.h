#pragma once

#include <QColor>
#include <QFont>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QStaticText>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class StatementViewModel;
Q_MOC_INCLUDE("statement/statement_view_model.h")

// The statement viewer's cells drawn as one item: opening a long statement lays out only the cells
// in view, with no object per cell. The item covers the view of a scrolled area; `viewX` and
// `viewY` say which part of the table (`contentWidth` by `contentHeight`) it shows. Each row is one
// line of text per cell; a column is as wide as its widest cell or its heading and sort arrow, and
// numeric columns align to the end.
//
// A screen reader meets the item as a table whose children are the cells in view, each named by its
// text and made on request.
class StatementTableItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(StatementViewModel *rows READ rows WRITE setRows NOTIFY rowsChanged REQUIRED)
    Q_PROPERTY(QFont font READ font WRITE setFont NOTIFY layoutChanged)
    // The headings are measured in this font (with room for the sort arrow).
    Q_PROPERTY(QFont headingFont READ headingFont WRITE setHeadingFont NOTIFY layoutChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(qreal columnSpacing READ columnSpacing WRITE setColumnSpacing NOTIFY layoutChanged)
    // The part of the table shown: its top left corner in table coordinates.
    Q_PROPERTY(qreal viewX READ viewX WRITE setViewX NOTIFY viewChanged)
    Q_PROPERTY(qreal viewY READ viewY WRITE setViewY NOTIFY viewChanged)
    Q_PROPERTY(qreal contentWidth READ contentWidth NOTIFY layoutChanged)
    Q_PROPERTY(qreal contentHeight READ contentHeight NOTIFY layoutChanged)
    Q_PROPERTY(qreal rowHeight READ rowHeight NOTIFY layoutChanged)
    // Per column: its heading text ("" beyond the header row) and its width.
    Q_PROPERTY(QStringList headings READ headings NOTIFY layoutChanged)
    Q_PROPERTY(QList<qreal> columnWidths READ columnWidths NOTIFY layoutChanged)
    Q_PROPERTY(QList<qreal> columnLefts READ columnLefts NOTIFY layoutChanged)
    // A heading button's height: a line of the heading font and the cell padding.
    Q_PROPERTY(qreal headingHeight READ headingHeight NOTIFY layoutChanged)
    // The columns at least partly in view (only their headings need to exist).
    Q_PROPERTY(int firstShownColumn READ firstShownColumn NOTIFY shownColumnsChanged)
    Q_PROPERTY(int shownColumnCount READ shownColumnCount NOTIFY shownColumnsChanged)

public:
    static constexpr qreal cellPadding = 14;
    // The room kept beside each heading for its sort arrow.
    static constexpr qreal headingArrowRoom = 20;

    explicit StatementTableItem(QQuickItem *parent = nullptr);

    [[nodiscard]] StatementViewModel *rows() const { return m_rows; }
    void setRows(StatementViewModel *rows);
    [[nodiscard]] QFont font() const { return m_font; }
    void setFont(const QFont &font);
    [[nodiscard]] QFont headingFont() const { return m_headingFont; }
    void setHeadingFont(const QFont &font);
    [[nodiscard]] QColor color() const { return m_color; }
    void setColor(const QColor &color);
    [[nodiscard]] qreal columnSpacing() const { return m_spacing; }
    void setColumnSpacing(qreal spacing);
    [[nodiscard]] qreal viewX() const { return m_viewX; }
    void setViewX(qreal x);
    [[nodiscard]] qreal viewY() const { return m_viewY; }
    void setViewY(qreal y);
    [[nodiscard]] qreal contentWidth() const;
    [[nodiscard]] qreal contentHeight() const;
    [[nodiscard]] qreal rowHeight() const { return m_rowHeight; }
    [[nodiscard]] QStringList headings() const { return m_headings; }
    [[nodiscard]] QList<qreal> columnWidths() const { return m_widths; }
    [[nodiscard]] QList<qreal> columnLefts() const { return m_lefts; }
    [[nodiscard]] qreal headingHeight() const { return m_headingHeight; }

    void paint(QPainter *painter) override;

    [[nodiscard]] int columnCount() const { return int(m_widths.size()); }
    // The rows at least partly in view: [firstShownRow, firstShownRow + shownRowCount).
    [[nodiscard]] int firstShownRow() const;
    [[nodiscard]] int shownRowCount() const;
    // The columns at least partly in view: [firstShownColumn, firstShownColumn + shownColumnCount).
    [[nodiscard]] int firstShownColumn() const;
    [[nodiscard]] int shownColumnCount() const;
    // The text of a cell (row in the order shown).
    Q_INVOKABLE [[nodiscard]] QString cellText(int row, int column) const;
    // A cell's box and the box its text is drawn in, in this item's coordinates.
    Q_INVOKABLE [[nodiscard]] QRectF cellRect(int row, int column) const;
    Q_INVOKABLE [[nodiscard]] QRectF textRect(int row, int column) const;

signals:
    void rowsChanged();
    void layoutChanged();
    void colorChanged();
    void viewChanged();
    // The rows or their order changed: a screen reader's cells are made again.
    void cellsReset();
    void shownColumnsChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    // Column widths and row height measured again.
    void measure();
    // The rows changed: texts laid out again, and a screen reader's cells made again.
    void reset();
    void shownCellsChanged();
    [[nodiscard]] qreal columnLeft(int column) const;
    [[nodiscard]] bool numeric(int column) const;
    // The laid-out text of a cell, made on first use.
    [[nodiscard]] const QStaticText &laidOut(int row, int column);

    QPointer<StatementViewModel> m_rows;
    QFont m_font;
    QFont m_headingFont;
    QColor m_color = Qt::black;
    qreal m_spacing = 20;
    qreal m_viewX = 0;
    qreal m_viewY = 0;
    qreal m_rowHeight = 0;
    qreal m_headingHeight = 0;
    QStringList m_headings;
    QList<qreal> m_widths;
    // Left edge of each column, and one past the last column's right edge.
    QList<qreal> m_lefts;
    QList<bool> m_numeric;
    // Laid-out cell texts by (row shown, column), dropped when the rows change or it grows large.
    QHash<quint64, QStaticText> m_texts;
};
