# Statement: the CSV codec, file reading and import, the column editor and the viewer.
# Files relative to this folder, by layer (see docs/architecture.md).
quorvane_files(records
    csv_number.cpp csv_number.h
    csv_table.cpp csv_table.h
)
quorvane_files(services
    csv_service.cpp csv_service.h
    sensitive_cells.cpp sensitive_cells.h
    statement_file.cpp statement_file.h
    statement_glance.cpp statement_glance.h
)
quorvane_files(holders
    statement_draft.cpp statement_draft.h
)
quorvane_files(screens
    csv_column_list_model.cpp csv_column_list_model.h
    csv_edit_model.cpp csv_edit_model.h
    csv_table_model.cpp csv_table_model.h
    statement_import.cpp statement_import.h
    statement_glance_model.cpp statement_glance_model.h
    statement_table_item.cpp statement_table_item.h
    statement_view_model.cpp statement_view_model.h
    CSVEditPage.qml
    CSVViewPage.qml
    CsvColumnChoice.qml
    CsvMaskNote.qml
    CsvPreviewCard.qml
    CsvProblemView.qml
    GlanceColumnChoice.qml
    GlanceMonthChart.qml
    GlanceSpenderRow.qml
    StatementReplaceDialog.qml
    StatementGlancePage.qml
    StatementHeading.qml
    StatementSampleTable.qml
)
