pragma ComponentBehavior: Bound
import QtQuick
import Quorvane

// The offers of the shown category as a bar chart: 4 : 1 on a wide window, 25 : 9 on a narrow
// one, in the theme's bar colours. Fades in once when it first shows.
Item {
    id: section

    // The chart series (Deposits.series or Credits.series).
    required property OfferChartSeries series

    implicitHeight: width / layout.aspectRatio

    NumberAnimation on opacity {
        from: 0
        to: 1
        duration: 500
        easing.type: Easing.Linear
    }

    BarChartModel {
        id: layout
        series: section.series
        windowWidth: section.Window.width
        chartWidth: section.width
        chartHeight: section.height
        dark: Theme.dark
        placeholderColor: Theme.current.onSurfaceVariant
    }

    ThemedBarChart {
        anchors.fill: parent
        bars: layout
    }
}
