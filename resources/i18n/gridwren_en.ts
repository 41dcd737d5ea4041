<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name></name>
    <message id="app.name">
        <source>app.name</source>
        <translation>Gridwren</translation>
    </message>
    <message id="welcome.title">
        <source>welcome.title</source>
        <translation>Open a table to begin</translation>
    </message>
    <message id="welcome.subtitle">
        <source>welcome.subtitle</source>
        <translation>A fast viewer for CSV, TSV, JSON Lines and JSON files</translation>
    </message>
    <message id="welcome.badge.zeros">
        <source>welcome.badge.zeros</source>
        <translation>Leading zeros preserved</translation>
    </message>
    <message id="welcome.badge.speed">
        <source>welcome.badge.speed</source>
        <translation>Millions of rows in seconds</translation>
    </message>
    <message id="welcome.badge.offline">
        <source>welcome.badge.offline</source>
        <translation>Your files never leave this computer</translation>
    </message>
    <message id="welcome.open_file">
        <source>welcome.open_file</source>
        <translation>Open File…</translation>
    </message>
    <message id="welcome.load_sample">
        <source>welcome.load_sample</source>
        <translation>Load 50K Sample Rows</translation>
    </message>
    <message id="welcome.drop_hint">
        <source>welcome.drop_hint</source>
        <translation>or drop a CSV, TSV, JSONL or JSON file anywhere in this window</translation>
    </message>
    <message id="toolbar.open">
        <source>toolbar.open</source>
        <translation>Open</translation>
    </message>
    <message id="toolbar.sample">
        <source>toolbar.sample</source>
        <translation>Sample</translation>
    </message>
    <message id="toolbar.search_placeholder">
        <source>toolbar.search_placeholder</source>
        <translation>Search all cells</translation>
    </message>
    <message id="toolbar.regex">
        <source>toolbar.regex</source>
        <translation>Regex</translation>
    </message>
    <message id="toolbar.sql">
        <source>toolbar.sql</source>
        <translation>SQL</translation>
    </message>
    <message id="toolbar.diff">
        <source>toolbar.diff</source>
        <translation>Diff</translation>
    </message>
    <message id="toolbar.export">
        <source>toolbar.export</source>
        <translation>Export</translation>
    </message>
    <message id="toolbar.inspector">
        <source>toolbar.inspector</source>
        <translation>Inspector</translation>
    </message>
    <message id="status.rows" numerus="yes">
        <source>status.rows</source>
        <translation>
            <numerusform>%1 row</numerusform>
            <numerusform>%1 rows</numerusform>
        </translation>
    </message>
    <message id="status.filtered_rows" numerus="yes">
        <source>status.filtered_rows</source>
        <translation>
            <numerusform>%1 of %2 row</numerusform>
            <numerusform>%1 of %2 rows</numerusform>
        </translation>
    </message>
    <message id="status.first_rows" numerus="yes">
        <source>status.first_rows</source>
        <translation>
            <numerusform>first %1 row, reading…</numerusform>
            <numerusform>first %1 rows, reading…</numerusform>
        </translation>
    </message>
    <message id="status.columns" numerus="yes">
        <source>status.columns</source>
        <translation>
            <numerusform>%Ln column</numerusform>
            <numerusform>%Ln columns</numerusform>
        </translation>
    </message>
    <message id="status.irregular_rows" numerus="yes">
        <source>status.irregular_rows</source>
        <translation>
            <numerusform>%Ln irregular row</numerusform>
            <numerusform>%Ln irregular rows</numerusform>
        </translation>
    </message>
    <message id="status.irregular_rows_tip">
        <source>status.irregular_rows_tip</source>
        <translation>Rows whose shape does not fit the header: click to show only them, again to show every row</translation>
    </message>
    <message id="status.json_key">
        <source>status.json_key</source>
        <translation>records from “%1”</translation>
    </message>
    <message id="status.parse_time">
        <source>status.parse_time</source>
        <translation>Indexed in %1 ms</translation>
    </message>
    <message id="context.copy_cell">
        <source>context.copy_cell</source>
        <translation>Copy Cell</translation>
    </message>
    <message id="context.copy_row_csv">
        <source>context.copy_row_csv</source>
        <translation>Copy Row as CSV</translation>
    </message>
    <message id="context.copy_row_markdown">
        <source>context.copy_row_markdown</source>
        <translation>Copy Row as Markdown</translation>
    </message>
    <message id="context.copy_row_json">
        <source>context.copy_row_json</source>
        <translation>Copy Row as JSON</translation>
    </message>
    <message id="context.sort_ascending">
        <source>context.sort_ascending</source>
        <translation>Sort by “%1”, Ascending</translation>
    </message>
    <message id="context.sort_descending">
        <source>context.sort_descending</source>
        <translation>Sort by “%1”, Descending</translation>
    </message>
    <message id="inspector.title">
        <source>inspector.title</source>
        <translation>Column Inspector</translation>
    </message>
    <message id="inspector.select_prompt">
        <source>inspector.select_prompt</source>
        <translation>Select a column to see its profile</translation>
    </message>
    <message id="inspector.non_null">
        <source>inspector.non_null</source>
        <translation>Non-null</translation>
    </message>
    <message id="inspector.null_pct">
        <source>inspector.null_pct</source>
        <translation>Null %</translation>
    </message>
    <message id="inspector.unique">
        <source>inspector.unique</source>
        <translation>Unique</translation>
    </message>
    <message id="inspector.min">
        <source>inspector.min</source>
        <translation>Min</translation>
    </message>
    <message id="inspector.max">
        <source>inspector.max</source>
        <translation>Max</translation>
    </message>
    <message id="inspector.mean">
        <source>inspector.mean</source>
        <translation>Mean</translation>
    </message>
    <message id="inspector.median">
        <source>inspector.median</source>
        <translation>Median</translation>
    </message>
    <message id="inspector.top_values">
        <source>inspector.top_values</source>
        <translation>Top Values</translation>
    </message>
    <message id="inspector.zero_preserved">
        <source>inspector.zero_preserved</source>
        <translation>Leading zeros preserved</translation>
    </message>
    <message id="diff.title">
        <source>diff.title</source>
        <translation>Compare Files</translation>
    </message>
    <message id="diff.choose_left">
        <source>diff.choose_left</source>
        <translation>Choose Baseline…</translation>
    </message>
    <message id="diff.choose_right">
        <source>diff.choose_right</source>
        <translation>Choose Comparison…</translation>
    </message>
    <message id="diff.use_current">
        <source>diff.use_current</source>
        <translation>Use Current File</translation>
    </message>
    <message id="diff.key_column">
        <source>diff.key_column</source>
        <translation>Key Column</translation>
    </message>
    <message id="diff.run">
        <source>diff.run</source>
        <translation>Compare</translation>
    </message>
    <message id="diff.added">
        <source>diff.added</source>
        <translation>Added</translation>
    </message>
    <message id="diff.removed">
        <source>diff.removed</source>
        <translation>Removed</translation>
    </message>
    <message id="diff.modified">
        <source>diff.modified</source>
        <translation>Modified</translation>
    </message>
    <message id="diff.unchanged">
        <source>diff.unchanged</source>
        <translation>Unchanged</translation>
    </message>
    <message id="sql.title">
        <source>sql.title</source>
        <translation>SQL Query</translation>
    </message>
    <message id="sql.table_hint">
        <source>sql.table_hint</source>
        <translation>Query the loaded file as the table "data". Only SELECT statements run.</translation>
    </message>
    <message id="sql.run">
        <source>sql.run</source>
        <translation>Run Query</translation>
    </message>
    <message id="sql.stop">
        <source>sql.stop</source>
        <translation>Stop</translation>
    </message>
    <message id="sql.export_result">
        <source>sql.export_result</source>
        <translation>Export Result…</translation>
    </message>
    <message id="export.title">
        <source>export.title</source>
        <translation>Export Rows</translation>
    </message>
    <message id="export.format">
        <source>export.format</source>
        <translation>Format</translation>
    </message>
    <message id="export.formula_protection">
        <source>export.formula_protection</source>
        <translation>Formula protection</translation>
    </message>
    <message id="export.formula_protection_desc">
        <source>export.formula_protection_desc</source>
        <translation>Cells starting with =, +, - or @ are prefixed with ' so spreadsheets do not run them.</translation>
    </message>
    <message id="export.split_toggle">
        <source>export.split_toggle</source>
        <translation>Split into chunk files</translation>
    </message>
    <message id="export.chunk_size">
        <source>export.chunk_size</source>
        <translation>Rows per file</translation>
    </message>
    <message id="export.run">
        <source>export.run</source>
        <translation>Export</translation>
    </message>
    <message id="export.cancel">
        <source>export.cancel</source>
        <translation>Cancel</translation>
    </message>
    <message id="export.progress">
        <source>export.progress</source>
        <translation>%1 of %2 rows written</translation>
    </message>
    <message id="Min %lld characters">
        <source>Min %lld characters</source>
        <translation>Min %1 characters</translation>
    </message>
    <message id="privacy.title">
        <source>privacy.title</source>
        <translation>Privacy</translation>
    </message>
    <message id="privacy.body_local">
        <source>privacy.body_local</source>
        <translation>Your files never leave this computer: every search, sort, comparison and query runs locally.</translation>
    </message>
    <message id="privacy.body_zero_data">
        <source>privacy.body_zero_data</source>
        <translation>Anonymous usage events carry no file names, contents or identifiers, and can be switched off from the application menu.</translation>
    </message>
    <message id="privacy.close">
        <source>privacy.close</source>
        <translation>Close</translation>
    </message>
    <message id="export.split_cancelled">
        <source>export.split_cancelled</source>
        <translation>Cancelled: %1 chunk file(s) written to %2.</translation>
    </message>
    <message id="export.file_cancelled">
        <source>export.file_cancelled</source>
        <translation>Cancelled: nothing was written to %1.</translation>
    </message>
    <message id="sql.stopped">
        <source>sql.stopped</source>
        <translation>Query stopped.</translation>
    </message>
    <message id="more_tools.menu">
        <source>more_tools.menu</source>
        <translation>More Free Tools…</translation>
    </message>
    <message id="more_tools.title">
        <source>more_tools.title</source>
        <translation>More Free Tools by Halvane</translation>
    </message>
    <message id="more_tools.tagline">
        <source>more_tools.tagline</source>
        <translation>Fast, native, privacy-first desktop utilities built with the same craft as Gridwren.</translation>
    </message>
    <message id="help.title">
        <source>help.title</source>
        <translation>%1 Help</translation>
    </message>
    <message id="about.title">
        <source>about.title</source>
        <translation>About %1</translation>
    </message>
    <message id="about.version">
        <source>about.version</source>
        <translation>Version %1 (build %2)</translation>
    </message>
    <message id="about.maker">
        <source>about.maker</source>
        <translation>Made by Halvane</translation>
    </message>
    <message id="about.licence">
        <source>about.licence</source>
        <translation>Free to use. Provided as is, without warranty of any kind.</translation>
    </message>
    <message id="about.privacy_link">
        <source>about.privacy_link</source>
        <translation>Privacy: what Gridwren sends and what it never does</translation>
    </message>
    <message id="menu.open_recent">
        <source>menu.open_recent</source>
        <translation>Open Recent</translation>
    </message>
    <message id="menu.recent_item">
        <source>menu.recent_item</source>
        <translation>%1 — %2</translation>
    </message>
    <message id="menu.clear_recent">
        <source>menu.clear_recent</source>
        <translation>Clear Menu</translation>
    </message>
    <message id="link.no_browser_title">
        <source>link.no_browser_title</source>
        <translation>No Web Browser</translation>
    </message>
    <message id="link.no_browser">
        <source>link.no_browser</source>
        <translation>No web browser is set up to open this link. Its address is below; copy it into a browser.</translation>
    </message>
    <message id="privacy.body_network">
        <source>privacy.body_network</source>
        <translation>Gridwren goes online only to check for updates (at most once a day, and when you choose Check for Updates…), to send the anonymous usage events while they are switched on, and to send feedback when you submit it.</translation>
    </message>
    <message id="context.filter_to_value">
        <source>context.filter_to_value</source>
        <translation>Filter to This Value</translation>
    </message>
    <message id="context.exclude_value">
        <source>context.exclude_value</source>
        <translation>Exclude This Value</translation>
    </message>
    <message id="header.filter">
        <source>header.filter</source>
        <translation>Filter…</translation>
    </message>
    <message id="filters.clear">
        <source>filters.clear</source>
        <translation>Clear Filters</translation>
    </message>
    <message id="filters.remove">
        <source>filters.remove</source>
        <translation>Remove Filter</translation>
    </message>
    <message id="filters.apply">
        <source>filters.apply</source>
        <translation>Apply</translation>
    </message>
    <message id="filters.title">
        <source>filters.title</source>
        <translation>Filter “%1”</translation>
    </message>
    <message id="filters.value">
        <source>filters.value</source>
        <translation>Value</translation>
    </message>
    <message id="filters.upper_value">
        <source>filters.upper_value</source>
        <translation>and</translation>
    </message>
    <message id="filters.one_of_hint">
        <source>filters.one_of_hint</source>
        <translation>Values, separated by commas</translation>
    </message>
    <message id="filter.op.equals">
        <source>filter.op.equals</source>
        <translation>equals</translation>
    </message>
    <message id="filter.op.not_equals">
        <source>filter.op.not_equals</source>
        <translation>does not equal</translation>
    </message>
    <message id="filter.op.contains">
        <source>filter.op.contains</source>
        <translation>contains</translation>
    </message>
    <message id="filter.op.not_contains">
        <source>filter.op.not_contains</source>
        <translation>does not contain</translation>
    </message>
    <message id="filter.op.starts_with">
        <source>filter.op.starts_with</source>
        <translation>starts with</translation>
    </message>
    <message id="filter.op.ends_with">
        <source>filter.op.ends_with</source>
        <translation>ends with</translation>
    </message>
    <message id="filter.op.matches">
        <source>filter.op.matches</source>
        <translation>matches</translation>
    </message>
    <message id="filter.op.empty">
        <source>filter.op.empty</source>
        <translation>is empty</translation>
    </message>
    <message id="filter.op.not_empty">
        <source>filter.op.not_empty</source>
        <translation>is not empty</translation>
    </message>
    <message id="filter.op.one_of">
        <source>filter.op.one_of</source>
        <translation>one of</translation>
    </message>
    <message id="filter.op.lt">
        <source>filter.op.lt</source>
        <translation>&lt;</translation>
    </message>
    <message id="filter.op.le">
        <source>filter.op.le</source>
        <translation>≤</translation>
    </message>
    <message id="filter.op.gt">
        <source>filter.op.gt</source>
        <translation>&gt;</translation>
    </message>
    <message id="filter.op.ge">
        <source>filter.op.ge</source>
        <translation>≥</translation>
    </message>
    <message id="filter.op.between">
        <source>filter.op.between</source>
        <translation>between</translation>
    </message>
    <message id="filter.op.not_between">
        <source>filter.op.not_between</source>
        <translation>not between</translation>
    </message>
    <message id="inspector.exclude_range">
        <source>inspector.exclude_range</source>
        <translation>Exclude This Range</translation>
    </message>
    <message id="inspector.filter_range">
        <source>inspector.filter_range</source>
        <translation>Filter to This Range</translation>
    </message>
    <message id="diff.shown_rows">
        <source>diff.shown_rows</source>
        <translation>Baseline: the %1 of %2 rows the window shows, filtered by %3.</translation>
    </message>
    <message id="filters.applied_search">
        <source>filters.applied_search</source>
        <translation>search “%1”</translation>
    </message>
    <message id="filters.applied_regex">
        <source>filters.applied_regex</source>
        <translation>regular expression “%1”</translation>
    </message>
    <message id="filters.applied_irregular">
        <source>filters.applied_irregular</source>
        <translation>irregular rows only</translation>
    </message>
    <message id="menu.reset_view">
        <source>menu.reset_view</source>
        <translation>Reset View</translation>
    </message>
    <message id="menu.reopen_with">
        <source>menu.reopen_with</source>
        <translation>Reopen With…</translation>
    </message>
    <message id="reopen.title">
        <source>reopen.title</source>
        <translation>Reopen With</translation>
    </message>
    <message id="reopen.auto">
        <source>reopen.auto</source>
        <translation>Automatic</translation>
    </message>
    <message id="reopen.encoding">
        <source>reopen.encoding</source>
        <translation>Encoding:</translation>
    </message>
    <message id="reopen.delimiter">
        <source>reopen.delimiter</source>
        <translation>Delimiter:</translation>
    </message>
    <message id="reopen.comma">
        <source>reopen.comma</source>
        <translation>Comma</translation>
    </message>
    <message id="reopen.semicolon">
        <source>reopen.semicolon</source>
        <translation>Semicolon</translation>
    </message>
    <message id="reopen.tab">
        <source>reopen.tab</source>
        <translation>Tab</translation>
    </message>
    <message id="reopen.pipe">
        <source>reopen.pipe</source>
        <translation>Pipe</translation>
    </message>
    <message id="reopen.other">
        <source>reopen.other</source>
        <translation>Other</translation>
    </message>
    <message id="reopen.quotes">
        <source>reopen.quotes</source>
        <translation>Quotes:</translation>
    </message>
    <message id="reopen.quotes_standard">
        <source>reopen.quotes_standard</source>
        <translation>Standard</translation>
    </message>
    <message id="reopen.quotes_none">
        <source>reopen.quotes_none</source>
        <translation>None (quotes are plain text)</translation>
    </message>
    <message id="reopen.header">
        <source>reopen.header</source>
        <translation>First row holds the column names</translation>
    </message>
    <message id="reopen.skip">
        <source>reopen.skip</source>
        <translation>Lines to skip:</translation>
    </message>
    <message id="reopen.comment">
        <source>reopen.comment</source>
        <translation>Comment prefix:</translation>
    </message>
    <message id="reopen.comment_placeholder">
        <source>reopen.comment_placeholder</source>
        <translation>Detected</translation>
    </message>
    <message id="reopen.json_key">
        <source>reopen.json_key</source>
        <translation>Array:</translation>
    </message>
    <message id="reopen.json_largest">
        <source>reopen.json_largest</source>
        <translation>The largest</translation>
    </message>
    <message id="reopen.reopen">
        <source>reopen.reopen</source>
        <translation>Reopen</translation>
    </message>
    <message id="member.title">
        <source>member.title</source>
        <translation>Open from Archive</translation>
    </message>
    <message id="member.label">
        <source>member.label</source>
        <translation>%1 holds several table files. Open:</translation>
    </message>
    <message id="member.open">
        <source>member.open</source>
        <translation>Open</translation>
    </message>
    <message id="context.show_record">
        <source>context.show_record</source>
        <translation>Show Record</translation>
    </message>
    <message id="record.title">
        <source>record.title</source>
        <translation>Row %1 of %2 (file row %3)</translation>
    </message>
    <message id="record.previous">
        <source>record.previous</source>
        <translation>Previous Row</translation>
    </message>
    <message id="record.next">
        <source>record.next</source>
        <translation>Next Row</translation>
    </message>
    <message id="record.close">
        <source>record.close</source>
        <translation>Close</translation>
    </message>
    <message id="record.copy">
        <source>record.copy</source>
        <translation>Copy</translation>
    </message>
    <message id="goto.title">
        <source>goto.title</source>
        <translation>Go to Row</translation>
    </message>
    <message id="goto.row_number">
        <source>goto.row_number</source>
        <translation>Row number:</translation>
    </message>
    <message id="goto.displayed_order">
        <source>goto.displayed_order</source>
        <translation>In the order shown</translation>
    </message>
    <message id="goto.file_order">
        <source>goto.file_order</source>
        <translation>In file order</translation>
    </message>
    <message id="goto.go">
        <source>goto.go</source>
        <translation>Go</translation>
    </message>
    <message id="goto.invalid">
        <source>goto.invalid</source>
        <translation>Enter a row number of 1 or more.</translation>
    </message>
    <message id="goto.out_of_range">
        <source>goto.out_of_range</source>
        <translation>There are %1 rows; enter a number from 1 to %1.</translation>
    </message>
    <message id="goto.not_shown">
        <source>goto.not_shown</source>
        <translation>File row %1 is not among the rows shown.</translation>
    </message>
    <message id="header.hide_column">
        <source>header.hide_column</source>
        <translation>Hide Column</translation>
    </message>
    <message id="header.choose_columns">
        <source>header.choose_columns</source>
        <translation>Show Columns…</translation>
    </message>
    <message id="header.hide_empty">
        <source>header.hide_empty</source>
        <translation>Hide Empty Columns</translation>
    </message>
    <message id="columns.title">
        <source>columns.title</source>
        <translation>Columns</translation>
    </message>
    <message id="columns.search">
        <source>columns.search</source>
        <translation>Search columns</translation>
    </message>
    <message id="columns.show_all">
        <source>columns.show_all</source>
        <translation>Show All</translation>
    </message>
    <message id="header.fit_column">
        <source>header.fit_column</source>
        <translation>Fit Column to Contents</translation>
    </message>
    <message id="header.fit_all">
        <source>header.fit_all</source>
        <translation>Fit All Columns</translation>
    </message>
    <message id="header.freeze_columns">
        <source>header.freeze_columns</source>
        <translation>Freeze Columns Up to Here</translation>
    </message>
    <message id="header.unfreeze_columns">
        <source>header.unfreeze_columns</source>
        <translation>Unfreeze Columns</translation>
    </message>
    <message id="filters.search_values">
        <source>filters.search_values</source>
        <translation>Search values</translation>
    </message>
    <message id="filters.counting_values">
        <source>filters.counting_values</source>
        <translation>Counting values…</translation>
    </message>
    <message id="filters.more_values">
        <source>filters.more_values</source>
        <translation>+%1 more</translation>
    </message>
</context>
</TS>
