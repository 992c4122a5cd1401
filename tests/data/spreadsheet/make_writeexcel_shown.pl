# Writes writeexcel-shown.xls with Spreadsheet::WriteExcel: on the sheet
# Notes, a note shown on the sheet (B2) beside one shown only when its cell
# is pointed at (B4); a hidden sheet Hidden and a very hidden sheet Secret
# (WriteExcel's hide() gives a hidden sheet; its visibility field set to 2
# gives a very hidden one, which it writes into the BOUNDSHEET record as is).
use strict;
use warnings;
use Spreadsheet::WriteExcel;
my $book = Spreadsheet::WriteExcel->new($ARGV[0] // 'writeexcel-shown.xls') or die "cannot create: $!";
my $notes = $book->add_worksheet('Notes');
$notes->write(1, 1, 'shown');
$notes->write_comment(1, 1, 'a note shown on the sheet', visible => 1);
$notes->write(3, 1, 'hidden');
$notes->write_comment(3, 1, 'a note shown on pointing');
my $hidden = $book->add_worksheet('Hidden');
$hidden->write(0, 0, 'hidden sheet');
$hidden->hide();
my $secret = $book->add_worksheet('Secret');
$secret->write(0, 0, 'very hidden sheet');
$secret->hide();
$secret->{_hidden} = 2;
$book->close();
