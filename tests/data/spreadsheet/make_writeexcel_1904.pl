# Writes writeexcel-1904.xls with Spreadsheet::WriteExcel: a workbook of
# the 1904 date system with its zero date and noon of that day under date
# formats, times with fractions of a second, and links whose text mark
# (after "#") the file keeps apart from the path.
use strict;
use warnings;
use Spreadsheet::WriteExcel;
my $book = Spreadsheet::WriteExcel->new($ARGV[0] // 'writeexcel-1904.xls') or die "cannot create: $!";
$book->set_1904();
my $sheet = $book->add_worksheet('Marks');
my @formats = ('yyyy-mm-dd', 'yyyy-mm-dd hh:mm', 'yyyy-mm-dd hh:mm:ss.000', 'hh:mm:ss.00',
               'hh:mm:ss.0', '[h]:mm:ss.00', '0.00');
my @values = (0, 0.5, 43956.297, 43956.297, 1.25, 2.5, 0.5);
for my $i (0 .. $#values) {
    $sheet->write_number($i, 0, $values[$i], $book->add_format(num_format => $formats[$i]));
    $sheet->write_string($i, 1, $formats[$i]);
}
$sheet->write_url(8, 0, 'external:c:\temp\book.xls#Sheet2!A1', 'file with mark');
$sheet->write_url(9, 0, 'internal:Marks!B2', 'in this workbook');
$book->close();
