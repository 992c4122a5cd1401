# Writes writeexcel-links.xls with Spreadsheet::WriteExcel: a link over the
# area A18:B19 (one HLINK record for the four cells) and a file link into
# the folder two levels up, which the file keeps as a count of parent
# folders beside the path.
use strict;
use warnings;
use Spreadsheet::WriteExcel;
my $book = Spreadsheet::WriteExcel->new($ARGV[0] // 'writeexcel-links.xls') or die "cannot create: $!";
my $sheet = $book->add_worksheet('Links');
$sheet->write_url(0, 0, 'external:..\..\up\book.xls', 'two folders up');
$sheet->write_url_range(17, 0, 18, 1, 'http://example.com/area', 'area link');
$book->close();
