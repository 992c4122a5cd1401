# Writes writeexcel.xls with Spreadsheet::WriteExcel: times of day, a
# duration and the zero date under date and time formats, 8-bit texts
# (Latin-1 and U+0080..U+009F), a comment of 12,000 characters, a second
# sheet with a Latin-1 name.
use strict;
use warnings;
use Spreadsheet::WriteExcel;
my $book = Spreadsheet::WriteExcel->new($ARGV[0] // 'writeexcel.xls') or die "cannot create: $!";
my $sheet = $book->add_worksheet('Times');
my @formats = ('hh:mm', '[h]:mm', 'yyyy-mm-dd', 'yyyy-mm-dd hh:mm', 'mm:ss.0');
my @values = (0.5, 1.75, 0, 45000.25, 0.0001);
for my $i (0 .. $#values) {
    $sheet->write_number($i, 0, $values[$i], $book->add_format(num_format => $formats[$i]));
    $sheet->write_string($i, 1, $formats[$i]);
}
# 8-bit strings as WriteExcel stores them (no UTF-8 flag): compressed.
my $latin = "caf\xe9 \xf1 \xdf";
$sheet->write_string(6, 0, $latin);
$sheet->write_string(7, 0, join('', map { chr } 0x80 .. 0x9F));
$sheet->write_comment(8, 0, join('', map { chr(ord('a') + $_ % 26) } 0 .. 11999));
my $second = $book->add_worksheet("Gr\xfcn");
$second->write(0, 0, 'x');
$second->write(1, 1, 2.5);
$book->close();
