SELECT 1
/* a
GO
*/ SELECT [x
GO
]
' comment
GO
SELECT 'it''s
GO
'
