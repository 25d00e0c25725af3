#!/usr/bin/env python3
# Writes the information sheet that ships beside the program ("情報シート.xlsx"):
# a survey board of the sample's street survey, green with white writing as a
# site board is, with labels in column A and the values that the survey
# table's CopyPic function writes into column B (B2 to B8).
# Usage: info_sheet.py OUTPUT.xlsx
import sys

import openpyxl
from openpyxl.styles import Alignment, Border, Font, PatternFill, Side

# The writing is chalk white, not pure white: pure white is what the board
# dialog leaves transparent over the photo.
CHALK = 'FFF4F4EC'
LABELS = ['調査番号', '種別', '現況', '幅員', '所見', '点検日', '調査員']

def main(path):
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.title = '情報シート'
    board = PatternFill('solid', fgColor='FF1F5A3A')
    chalk = Side(style='medium', color=CHALK)
    frame = Border(left=chalk, right=chalk, top=chalk, bottom=chalk)
    sheet.merge_cells('A1:B1')
    sheet['A1'] = '街区現況調査'
    sheet['A1'].font = Font(name='IPAGothic', size=20, bold=True, color=CHALK)
    sheet['A1'].alignment = Alignment(horizontal='center', vertical='center')
    sheet.row_dimensions[1].height = 36
    for row, label in enumerate(LABELS, 2):
        sheet.cell(row, 1, label).font = Font(name='IPAGothic', size=16, bold=True, color=CHALK)
        sheet.cell(row, 2).font = Font(name='IPAGothic', size=16, color=CHALK)
        sheet.cell(row, 1).alignment = Alignment(horizontal='distributed', vertical='center')
        sheet.cell(row, 2).alignment = Alignment(horizontal='left', vertical='center', shrink_to_fit=True)
        sheet.row_dimensions[row].height = 28
    last = len(LABELS) + 1
    for row in range(1, last + 1):
        for column in (1, 2):
            cell = sheet.cell(row, column)
            cell.fill = board
            cell.border = frame
    sheet.column_dimensions['A'].width = 14
    sheet.column_dimensions['B'].width = 30
    sheet.print_area = 'A1:B%d' % last
    book.save(path)

if __name__ == '__main__':
    if len(sys.argv) != 2:
        sys.exit('usage: info_sheet.py OUTPUT.xlsx')
    main(sys.argv[1])
