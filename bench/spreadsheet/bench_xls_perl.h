#pragma once
// The Perl script that writes the spreadsheet benchmarks' grid workbook
// with the Perl writer of the same format (the writer benchmark times it,
// the reader benchmark reads what it writes).

namespace xlsbench {

// Writes the grid workbook (bench_xls_workbook.h) with Spreadsheet::WriteExcel:
// perl - <file> <rows>.
inline const char *PerlGrid = R"(use strict;
use Spreadsheet::WriteExcel;
my ($file, $rows) = @ARGV;
my $wb = Spreadsheet::WriteExcel->new($file);
my $ws = $wb->add_worksheet();
my $head = $wb->add_format(bold => 1, bg_color => 27, pattern => 1);
my $pct = $wb->add_format(num_format => '0%');
for my $c (0..9) { $ws->set_column($c, $c, $c < 5 ? 12 : 19.3); $ws->write_string(0, $c, 'Column ' . ($c + 1), $head); }
for my $r (1..$rows - 1) {
  for my $c (0..4) { $ws->write_number($r, $c, $r * 10 + $c + 0.25, $c == 4 ? $pct : undef); }
  for my $c (0..4) { $ws->write_string($r, $c + 5, 'text ' . (($r * 5 + $c) % $rows)); }
}
$wb->close();
)";

// A sheet of numbers, rows by 16 columns, under one link over all of its
// cells, whose record follows the cells as in files of other programs:
// perl - <file> <rows>.
inline const char *PerlNumbersUnderOneLink = R"(use strict;
use Spreadsheet::WriteExcel;
my ($file, $rows) = @ARGV;
my $wb = Spreadsheet::WriteExcel->new($file);
my $ws = $wb->add_worksheet();
for my $r (0..$rows - 1) {
  for my $c (0..15) { $ws->write_number($r, $c, $r * 16 + $c + 0.5); }
}
$ws->write_url_range(0, 0, $rows - 1, 15, 'http://example.org/all');
$wb->close();
)";

}  // namespace xlsbench
