# A seed workbook for the reader's fuzzer, written by Spreadsheet::WriteExcel.
use strict;
use warnings;
use Spreadsheet::WriteExcel;
my $book = Spreadsheet::WriteExcel->new($ARGV[0]) or die "cannot create $ARGV[0]";
my $sheet = $book->add_worksheet('W');
$sheet->write(0, 0, 'text');
$sheet->write(1, 0, 2.5);
$sheet->write_formula(2, 0, '=A2*2');
$sheet->merge_range('B1:C2', 'merged', $book->add_format(bold => 1));
$sheet->write_comment(3, 0, 'a comment');
$sheet->write_url(4, 0, 'http://example.org/');
$sheet->data_validation('D1', { validate => 'integer', criteria => '>', value => 0 });
$book->define_name('Named', '=W!$A$1:$A$3');
$book->close();
