# Writes writeexcel-charts.xls with Spreadsheet::WriteExcel: the sheet Data
# with numbers in A1:B4 and an embedded column chart of them, then a chart
# sheet Chart1 of the same numbers, a macro sheet Macro1 holding a value
# (a worksheet whose sheet type field is set to 0x0100, which WriteExcel
# writes into its BOUNDSHEET record as is), then a sheet After with a value.
use strict;
use warnings;
use Spreadsheet::WriteExcel;
my $book = Spreadsheet::WriteExcel->new($ARGV[0] // 'writeexcel-charts.xls') or die "cannot create: $!";
my $data = $book->add_worksheet('Data');
$data->write_col('A1', [1, 2, 3, 4]);
$data->write_col('B1', [10, 40, 20, 30]);
my $embedded = $book->add_chart(type => 'column', embedded => 1);
$embedded->add_series(categories => '=Data!$A$1:$A$4', values => '=Data!$B$1:$B$4');
$data->insert_chart('D2', $embedded);
my $sheet = $book->add_chart(type => 'line', name => 'Chart1');
$sheet->add_series(categories => '=Data!$A$1:$A$4', values => '=Data!$B$1:$B$4');
my $macro = $book->add_worksheet('Macro1');
$macro->write('A1', 'on the macro sheet');
$macro->{_sheet_type} = 0x0100;
my $after = $book->add_worksheet('After');
$after->write('A1', 'after the chart sheet');
$book->close();
